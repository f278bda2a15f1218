// The driver's answer= step against a box of the toolkit over a dialog, on a
// real X display (the ctest case demo_driver_answer_x11 runs it under Xvfb).

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "testkit/temp_dir.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace ui = platform::ui;

namespace {

constexpr unsigned kEnter = 0x0D;
constexpr std::uint32_t kAsk = ui::WM_USER + 1;

bool KeyDownOnServer(KeySym sym) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    char keys[32] = {};
    XQueryKeymap(d, keys);
    const KeyCode code = XKeysymToKeycode(d, sym);
    XCloseDisplay(d);
    return (keys[code / 8] >> (code % 8)) & 1;
}

// A dialog with a default button asks in a box; once answered it takes Enter
// as its hot key again, as a page does that gave its keys up for the box.
// The driver answers the box from a process of its own.
class AskingDialog : public ui::Dialog {
public:
    explicit AskingDialog(std::string driverRun) : run_(std::move(driverRun)) {}
    std::vector<std::string> seen;  // what reached the dialog
    int answer = 0;
    bool keyHeld = false;

protected:
    bool OnInitDialog() override {
        ok_.Create("OK", ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_DEFPUSHBUTTON, {10, 10, 90, 40}, this, ui::IDOK);
        PostMessage(kAsk);
        return true;
    }
    void OnTimer(std::uintptr_t id) override {
        KillTimer(id);
        keyHeld = KeyDownOnServer(XK_Return);
        EndDialog(ui::IDCANCEL);
    }
    ui::LResult WindowProc(const ui::Message& m) override {
        if (m.id == kAsk) {
            std::thread driver([run = run_] { (void)std::system(run.c_str()); });
            answer = ui::MessageBox(GetSafeHwnd(), "answer me", "asking box", ui::MB_OKCANCEL);
            driver.join();
            ui::RegisterHotKey(GetSafeHwnd(), 5, 0, kEnter);
            SetTimer(1, 1000);  // what the key might still do arrives meanwhile
            return 0;
        }
        if (m.id == ui::WM_HOTKEY) seen.push_back("hot key");
        return Dialog::WindowProc(m);
    }
    bool OnCommand(unsigned id, unsigned, ui::Hwnd) override {
        seen.push_back("command " + std::to_string(id));
        return true;
    }

private:
    std::string run_;
    ui::Button ok_;
};

}  // namespace

// Enter on the box answers the box only: the key goes up on the server with
// the box, so the dialog under it sees neither its default button's command
// nor its hot key.
TEST(DemoDriverAnswer, EnterOnABoxIsTheBoxsOnly) {
    ui::InitUi();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display";
    testkit::TempDir out("demo_driver_answer");
    AskingDialog d(std::string(DEMO_DRIVER) + " --out " + out.str() + " 'answer=asking box=Return'");
    d.SetTemplate("asking", ui::WS_POPUP | ui::WS_CAPTION, {200, 100});
    d.DoModal();
    ui::UnregisterHotKey(d.GetSafeHwnd(), 5);
    EXPECT_EQ(d.answer, ui::IDOK);
    EXPECT_TRUE(d.seen.empty()) << d.seen.size() << " messages, the first " << d.seen.front();
    EXPECT_FALSE(d.keyHeld) << "Enter is still down on the server";
}
