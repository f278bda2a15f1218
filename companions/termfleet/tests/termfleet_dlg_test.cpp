#include "termfleet/termfleet_dlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/named_mutex.h"
#include "platform/process.h"
#include "platform/ui/app.h"
#include "testkit/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// No terminal anywhere: the update ends at once with the search failure.
struct NoTerminal {
    std::vector<std::unique_ptr<testkit::ScopedEnv>> com;
    testkit::ScopedEnv lock{"SUITE_PORT_LOCK_NAME",
                            "TERMFLEET_DLG_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())};
    NoTerminal() {
        for (int n = 1; n <= termfleet::kLastComPort; ++n)
            com.push_back(std::make_unique<testkit::ScopedEnv>("SUITE_COM" + std::to_string(n), std::string()));
    }
};

TEST(TermfleetDlg, ShowsTheOutcomeThenCountsDownOnTheExitButtonAndCloses) {
    const struct {
        const char* level;
        bool enabledAtStart;
    } cases[] = {{"9001", false}, {"1001", true}, {nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level ? c.level : "(none)");
        NoTerminal none;
        testkit::TempDir dir("termfleet-dlg");
        if (c.level) {
            termfleet::TmsStore store(dir.path());
            ASSERT_EQ(store.OpenStore(), 0);
            ASSERT_EQ(store.WriteTmsParam("TMS_update_level", c.level), 0);
        }
        CTermfleetDlg dlg({"127.0.0.1", 1}, dir.path());
        ASSERT_TRUE(dlg.CreateModeless());
        EXPECT_EQ(dlg.exitButton()->IsWindowEnabled(), c.enabledAtStart);
        ASSERT_TRUE(platform::ui::PumpMessagesUntil([&] { return dlg.countdown() < 5; }, 20s));
        EXPECT_TRUE(dlg.exitButton()->IsWindowEnabled());
        EXPECT_EQ(dlg.exitButton()->GetCaption(), "退出(5)");
        EXPECT_EQ(dlg.statusLabel()->GetCaption(), "查找机具失败,请检查连接是否正确");
        ASSERT_TRUE(platform::ui::PumpMessagesUntil([&] { return dlg.countdown() == 0; }, 20s));
        EXPECT_EQ(dlg.exitButton()->GetCaption(), "退出(1)");
        // One more second and the window goes.
        EXPECT_TRUE(platform::ui::PumpMessagesUntil([&] { return !dlg.IsWindow() || !dlg.IsWindowVisible(); }, 5s));
    }
}

TEST(TermfleetProgram, ASecondInstanceEndsAtOnce) {
    platform::NamedMutex first("termfleet");
    ASSERT_TRUE(first.valid());
    platform::Process p;
    ASSERT_EQ(p.Start(std::string(SUITE_BIN_DIR) + "/termfleet"), platform::ProcessError::Ok);
    int code = -1;
    EXPECT_EQ(p.Wait(10s, &code), platform::ProcessError::Ok);
    EXPECT_EQ(code, 0);
}

}  // namespace
