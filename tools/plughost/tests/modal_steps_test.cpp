#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "plughost/modal_steps.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

enum class Closing { Closes, ClosesLater, Ignores };

// A dialog that goes at its close, goes 1.5 s after it (past the closes, as
// one that waits on a worker), or ignores it (an empty OnCancel).
class CloseKeeper : public ui::Dialog {
public:
    CloseKeeper(ui::Window* parent, Closing how) : ui::Dialog(parent), how_(how) {}

protected:
    void OnCancel() override {
        if (how_ == Closing::Closes) EndDialog(ui::IDCANCEL);
        if (how_ == Closing::ClosesLater && !timing_) {
            timing_ = true;
            SetTimer(1, 1500);
        }
    }
    void OnTimer(std::uintptr_t) override {
        KillTimer(1);
        EndDialog(ui::IDCANCEL);
    }

private:
    Closing how_;
    bool timing_ = false;
};

}  // namespace

// The steps' closes end what is open; a modal dialog that ignores them fails
// the test with its title and class, and its loop ends so the program goes on.
TEST(ModalSteps, AWindowThatIgnoresItsClosesFailsTheTestByNameAndItsLoopEnds) {
    ui::InitUi();
    ui::Dialog host;
    host.SetTemplate("host", ui::WS_POPUP | ui::WS_CAPTION, {300, 200});
    ASSERT_TRUE(host.CreateModeless());
    host.ShowWindow(ui::SW_SHOW);
    const struct {
        Closing how;
        const char* failure;  // empty: none
    } cases[] = {
        {Closing::Closes, ""},
        {Closing::ClosesLater, ""},
        {Closing::Ignores,
         u8"a modal window ignores its close: \"保存中\" ((anonymous namespace)::CloseKeeper)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.how));
        CloseKeeper dialog(&host, c.how);
        dialog.SetTemplate("保存中", ui::WS_POPUP | ui::WS_CAPTION, {200, 100});
        ::testing::TestPartResultArray failures;
        int result = 0;
        const auto start = std::chrono::steady_clock::now();
        {
            ::testing::ScopedFakeTestPartResultReporter seen(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
            ModalSteps steps(
                host.GetSafeHwnd(),
                {{[](ui::Window& w) { return w.GetWindowText() == "保存中"; }, [](ui::Window&) {}}});
            result = dialog.DoModal();
        }
        EXPECT_EQ(result, ui::IDCANCEL);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
        if (*c.failure) {
            ASSERT_EQ(failures.size(), 1);
            EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(c.failure), std::string::npos)
                << failures.GetTestPartResult(0).message();
        } else {
            for (int i = 0; i < failures.size(); ++i)
                ADD_FAILURE() << failures.GetTestPartResult(i).message();
        }
    }
}
