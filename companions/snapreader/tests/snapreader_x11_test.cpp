// The dialog on a real X server (xvfb-run, QT_QPA_PLATFORM=xcb), driven by
// mouse events that go through the server, reading what the stand-in main
// window shows; skipped without one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "mainwnd/snap_rules.h"
#include "platform/process.h"
#include "platform/ui/app.h"
#include "platform/ui/hotkey_ctrl.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen_capture.h"
#include "platform/ui/top_level.h"
#include "snapreader/snapreader_dlg.h"
#include "testkit/temp_dir.h"

// Last: its macros would meet the layer's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

namespace ui = platform::ui;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The server's test extension, loaded at run time (its run-time library is
// installed, its headers are not).
struct XTest {
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned, int, unsigned long);
    using Key = int (*)(Display*, unsigned, int, unsigned long);
    // These stay null when the library, the display or one of the functions cannot be had; ok()
    // checks them all, and the fixture skips its tests on that.
    Display* display = nullptr;
    Motion motion = nullptr;
    Button button = nullptr;
    Key key = nullptr;
    XTest() {
        void* lib = dlopen("libXtst.so.6", RTLD_NOW);
        display = XOpenDisplay(nullptr);
        if (!lib || !display) return;
        motion = reinterpret_cast<Motion>(dlsym(lib, "XTestFakeMotionEvent"));
        button = reinterpret_cast<Button>(dlsym(lib, "XTestFakeButtonEvent"));
        key = reinterpret_cast<Key>(dlsym(lib, "XTestFakeKeyEvent"));
    }
    bool ok() const { return display && motion && button && key; }
    void Escape() {
        // The extension takes key codes of the keyboard and not key symbols, so Escape is looked
        // up in the server's current mapping.
        const unsigned code = XKeysymToKeycode(display, XK_Escape);
        key(display, code, True, 0);
        key(display, code, False, 0);
        Flush();
    }
    void Move(ui::Point p) {
        // Screen -1 is the one the pointer is on; the last 0 asks for no delay.
        motion(display, -1, p.x, p.y, 0);
        Flush();
    }
    void Left(bool down) {
        button(display, 1, down ? True : False, 0);
        Flush();
    }
    // XFlush just sends the requests off. The events come back through the server to this
    // process's own window, so its message loop has to run for a while before their effect can be
    // seen.
    void Flush() {
        XFlush(display);
        ui::PumpMessagesFor(60ms);
    }
    // A button event carries no position and takes effect where the pointer is, hence the move
    // first.
    void Click(ui::Point p) {
        Move(p);
        Left(true);
        Left(false);
    }
    void DoubleClick(ui::Point p) {
        Move(p);
        // Both clicks go out without pumping in between. Left would wait 60 ms after every press
        // and release and stretch the pair, which has to stay within the double-click time.
        for (int i = 0; i < 2; ++i) {
            button(display, 1, True, 0);
            button(display, 1, False, 0);
        }
        Flush();
    }
    void Drag(ui::Point from, ui::Point to) {
        Move(from);
        Left(true);
        // A stop halfway gives the dialog a move during the drag before the one that reaches the
        // end point.
        Move({(from.x + to.x) / 2, (from.y + to.y) / 2});
        Move(to);
        Left(false);
    }
};

// One runtime folder for the process and the stand-ins it starts: the window
// layer's sockets live there.
const fs::path& RuntimeDir() {
    // Made at the first call and kept until the process ends, since the layer goes on using the
    // folder after a single test is over. Processes started later inherit the variable and so meet
    // in the same place.
    static testkit::TempDir* dir = [] {
        auto* d = new testkit::TempDir("snapx11rt");
        setenv("XDG_RUNTIME_DIR", d->str().c_str(), 1);
        return d;
    }();
    return dir->path();
}

ui::Point Center(const ui::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

class SnapreaderX11 : public ::testing::Test {
protected:
    void SetUp() override {
        const char* qpa = std::getenv("QT_QPA_PLATFORM");
        if (!qpa || std::string(qpa) != "xcb") GTEST_SKIP() << "needs an X display";
        // Has to come before InitUi, so that the layer finds the runtime folder in the environment
        // when it starts.
        RuntimeDir();
        ui::InitUi();
        if (!x.ok()) GTEST_SKIP() << "no test extension on the X server";
        cwd = fs::current_path();
        fs::current_path(dir.path());
        // The dialog's pictures by id, as the build drew them.
        ui::SetResourceBase(SUITE_BIN_DIR);
        ASSERT_TRUE(ui::LoadResourceTable(fs::path(SUITE_BIN_DIR) / "image" / "snapreader.tsv"));
        ui::ResetMissingPictures();
        std::ofstream(dir.path() / "snapreader.xml") << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Info>\n</Info>\n";
        ui::SetMessageBoxHook([this](const ui::MessageBoxCall& c) {
            boxes.push_back(c.text);
            return c.flags & ui::MB_YESNO ? answer : ui::IDOK;
        });
    }
    void TearDown() override {
        if (started) {
            standIn.Kill();
            (void)standIn.Wait(5000ms);
        }
        ui::SetMessageBoxHook(nullptr);
        ui::SetResourceBase({});
        // TearDown also runs after a skip in SetUp, when no folder has been remembered yet.
        if (!cwd.empty()) fs::current_path(cwd);
    }
    // The stand-in main window; its handle and where its texts are on the screen.
    void StartStandIn(const std::vector<std::string>& key = {}) {
        std::vector<std::string> args{record().string()};
        args.insert(args.end(), key.begin(), key.end());
        ASSERT_EQ(standIn.Start(fs::path(SUITE_BIN_DIR) / "snaphost_standin", args), platform::ProcessError::Ok);
        started = true;
        // The first line in the record is the sign that the window is up. It has the form of the
        // word hwnd followed by the handle.
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !Lines().empty(); }, 15s)) << "the stand-in did not come up";
        std::istringstream first(Lines()[0]);
        std::string word;
        first >> word >> host;
        ASSERT_EQ(word, "hwnd");
        ASSERT_TRUE(ui::GetWindowRect(host, hostRect));
    }
    fs::path record() const { return dir.path() / "record.txt"; }
    // Read anew at each call, because another process keeps adding to the file.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::ifstream in(record());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    std::vector<std::string> Sent() const {
        std::vector<std::string> sent;
        for (const std::string& l : Lines())
            if (l.rfind("1224 ", 0) == 0) sent.push_back(l);
        return sent;
    }
    // A rectangle of the stand-in's client area on the screen.
    ui::Rect OnScreen(ui::Rect r) const {
        r.Offset(hostRect.left, hostRect.top);
        return r;
    }
    ui::Rect ScreenRectOf(CSnapreaderDlg& d, int id) { return d.GetDlgItem(id)->GetWindowRect(); }
    // The control's place is asked for at each press, as the dialog changes its own rectangle
    // during a selection.
    void Press(CSnapreaderDlg& d, int id) { x.Click(Center(ScreenRectOf(d, id))); }
    // Button 1, then a drag over the rectangle.
    void Select(CSnapreaderDlg& d, const ui::Rect& r) {
        Press(d, 1);
        // The click takes effect only after its way through the server, so the state is polled. A
        // drag begun before state 1 would not fall on the cover.
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return d.state() == 1; }, 5s));
        x.Drag({r.left, r.top}, {r.right, r.bottom});
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return d.state() == 3; }, 5s));
    }
    void Run(const std::function<void(CSnapreaderDlg&)>& script) {
        // No grabber is set here, unlike in the tests with the drawn picture: the dialog reads
        // what the X server really shows.
        CSnapreaderDlg dlg((dir.path() / "snapreader.xml").string(), std::to_string(host));
        dlg.SetDataPath(dir.str() + "/");
        bool done = false;
        ui::RunOnUiThread([&] {
            ui::PumpMessagesUntil([&] { return dlg.IsWindowVisible(); }, 5s);
            ui::PumpMessagesFor(300ms);
            script(dlg);
            done = true;
            // The script may have closed the dialog through its own buttons, so it is ended here
            // only while it is still visible.
            if (dlg.IsWindow() && dlg.IsWindowVisible()) dlg.EndDialog(ui::IDCANCEL);
        });
        dlg.DoModal();
        // Proves that the script was run to its end; a dialog that closed too early would
        // otherwise let its checks go by unnoticed.
        EXPECT_TRUE(done);
        ui::PumpMessagesFor(200ms);  // the stand-in writes what it got
    }
    SnapSettings Saved() const { return ReadSnapSettings(dir.str() + "/"); }

    XTest x;
    testkit::TempDir dir{"snapx11"};
    fs::path cwd;
    platform::Process standIn;
    bool started = false;
    ui::Hwnd host = 0;
    ui::Rect hostRect;
    std::vector<std::string> boxes;
    int answer = ui::IDYES;
};

// The stand-in's texts: "￥1,234.50" at 20, "88.00" at 90, the serial at 160.
constexpr ui::Rect kAmount{10, 12, 260, 66}, kSecond{10, 82, 200, 136}, kSerial{10, 152, 420, 206};

TEST_F(SnapreaderX11, ReadsTheScreenByDoubleClickAndByTheBarThenSendsAltF9Once) {
    StartStandIn();
    Run([&](CSnapreaderDlg& d) {
        const ui::Rect amount = OnScreen(kAmount), second = OnScreen(kSecond), serial = OnScreen(kSerial);
        // Selects the lower text first and the amount afterwards, both in step 1. The second
        // selection must replace the first in the result and in the saved region.
        Select(d, second);
        x.DoubleClick(Center(second));
        // The state returns to 0 after the text has been recognized, hence a longer wait than for
        // a plain click.
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return d.state() == 0; }, 10s));
        EXPECT_EQ(d.flow().view().result, "88.00");
        Select(d, amount);
        ASSERT_NE(d.bar(), nullptr);
        x.Click(Center(d.bar()->GetDlgItem(1)->GetWindowRect()));
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return d.state() == 0; }, 10s));
        EXPECT_EQ(d.flow().view().result, "1234.50");
        Press(d, 3);
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return d.flow().step() == 1; }, 5s));
        Select(d, serial);
        x.DoubleClick(Center(serial));
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return d.state() == 0; }, 10s));
        EXPECT_EQ(d.flow().view().result, "20261227000001");
        d.hotKey().SetHotKey(0x78, ui::HOTKEYF_ALT);
        Press(d, 2);
        // Button 2 ends the dialog; the wait gives the click time to arrive before Run looks
        // whether the dialog is still open.
        ui::PumpMessagesUntil([&] { return !d.IsWindowVisible(); }, 5s);
    });
    EXPECT_EQ(Sent(), std::vector<std::string>{"1224 120 4"});
    const SnapSettings s = Saved();
    const ui::Rect amount = OnScreen(kAmount), serial = OnScreen(kSerial);
    EXPECT_EQ((ui::Rect{s.amount.left, s.amount.top, s.amount.right, s.amount.bottom}), amount);
    EXPECT_EQ((ui::Rect{s.serial.left, s.serial.top, s.serial.right, s.serial.bottom}), serial);
    const ui::Size screen = ui::PrimaryScreenSize();
    EXPECT_EQ(s.cxscreen, screen.cx);
    EXPECT_EQ(s.cyscreen, screen.cy);
    EXPECT_EQ(s.vk, 120);
    EXPECT_EQ(s.sk, 4);
}

TEST_F(SnapreaderX11, StepTwoSkippedWritesNoSerialRegion) {
    StartStandIn();
    Run([&](CSnapreaderDlg& d) {
        const ui::Rect amount = OnScreen(kAmount);
        Select(d, amount);
        x.DoubleClick(Center(amount));
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return d.state() == 0; }, 10s));
        Press(d, 3);
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return d.flow().step() == 1; }, 5s));
        // Button 4 skips the serial number; the question that follows gets the fixture's Yes.
        Press(d, 4);
        ui::PumpMessagesUntil([&] { return !d.IsWindowVisible(); }, 5s);
    });
    EXPECT_EQ(boxes.back(), "您确定不需要关联收银软件的流水号或订单号");
    // The hot-key control was not touched, so the default 119 without modifiers goes out.
    EXPECT_EQ(Sent(), std::vector<std::string>{"1224 119 0"});
    const SnapSettings s = Saved();
    EXPECT_EQ(s.amount.right, OnScreen(kAmount).right);
    EXPECT_TRUE(s.serial.left == 0 && s.serial.top == 0 && s.serial.right == 0 && s.serial.bottom == 0);
}

TEST_F(SnapreaderX11, AKeyAnotherClientHoldsIsAConflict) {
    StartStandIn({"1", "120"});  // Alt+F9 in the registration's bits
    Run([&](CSnapreaderDlg& d) {
        d.flow().Confirmed({10, 10}, {50, 30}, "1.00");  // step 1 as its test above reads it
        // The flow was called directly and not through a selection, so Apply has to bring the
        // controls up to date before button 3 can be pressed.
        d.Apply();
        Press(d, 3);
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return d.flow().step() == 1; }, 5s));
        d.hotKey().SetHotKey(0x78, ui::HOTKEYF_ALT);
        d.flow().Confirmed({10, 40}, {50, 60}, "7");
        d.Apply();
        Press(d, 2);
        EXPECT_EQ(boxes.back(), "快捷键设置冲突,请重新设置");
        EXPECT_TRUE(d.IsWindowVisible()) << "the step stays";
    });
    // Neither the refused key nor the end of the dialog by Run may send anything.
    EXPECT_TRUE(Sent().empty());
}

// The program itself, started with the stand-in's handle: a selection confirmed
// by double click over the screen, then Escape in step 1 ends it and tells
// the stand-in the held key.
TEST_F(SnapreaderX11, TheProgramStartedWithTheHandleSelectsAndTellsTheHeldKeyOnEscape) {
    StartStandIn();
    platform::Process program;
    // The temporary folder is the program's working folder, which is where temp.bmp would be left
    // and is looked for at the end.
    ASSERT_EQ(program.Start(fs::path(SUITE_BIN_DIR) / "snapreader", {std::to_string(host)}, dir.path()),
              platform::ProcessError::Ok);
    ui::Hwnd dlg = 0;
    // The dialog belongs to another process, so its state cannot be asked for; from here on the
    // test goes by its window's rectangle.
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return (dlg = ui::FindWindow("snapreader")) != 0; }, 15s));
    ui::Rect placed, button;
    // The window can be found before it has its size, so the place is taken once it has a width.
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return ui::GetWindowRect(dlg, placed) && placed.Width() > 0; }, 5s));
    ASSERT_TRUE(ui::GetWindowRect(ui::GetDlgItem(dlg, 1), button));
    ui::PumpMessagesFor(300ms);
    x.Click(Center(button));
    const ui::Size screen = ui::PrimaryScreenSize();
    // Stands in for the dialog's state: true while the window has exactly the size of the screen,
    // which is so from the click on button 1 until the selection is over.
    const auto covering = [&] {
        ui::Rect r;
        return ui::GetWindowRect(dlg, r) && r == ui::Rect{0, 0, screen.cx, screen.cy};
    };
    ASSERT_TRUE(ui::PumpMessagesUntil(covering, 10s)) << "the screen is covered";
    const ui::Rect amount = OnScreen(kAmount);
    x.Drag({amount.left, amount.top}, {amount.right, amount.bottom});
    x.DoubleClick(Center(amount));
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !covering(); }, 10s)) << "back to the dialog";
    ui::Rect back;
    ASSERT_TRUE(ui::GetWindowRect(dlg, back));
    EXPECT_EQ(back, placed);
    // The key event names no window, so the pointer is first put over the dialog that is to get
    // it.
    x.Move(Center(back));
    x.Escape();
    int code = -1;
    ASSERT_EQ(program.Wait(10000ms, &code), platform::ProcessError::Ok);
    EXPECT_EQ(code, 0);
    ui::PumpMessagesFor(200ms);
    // The amount was confirmed but the step never finished, so nothing new was stored and the
    // default key is the one sent back.
    EXPECT_EQ(Sent(), std::vector<std::string>{"1224 119 0"});
    EXPECT_FALSE(fs::exists(dir.path() / "temp.bmp")) << "removed at the end";
}
