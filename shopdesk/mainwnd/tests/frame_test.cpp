#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "bind/lock_screen.h"
#include "frame_fixture.h"
#include "mainwnd/home_dlg.h"
#include "mainwnd/pay_way.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/quit.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "platform/ui/tray.h"

using namespace platform::ui;
namespace ui_testing = platform::ui::testing;

class FrameTest : public FrameFixture {
protected:
    void ExitDuring(const char* key, const char* endLine);
};

// The window as the user first sees it, then the tray, the close box and one exit.
TEST_F(FrameTest, WindowTrayCloseAndOrderedExit) {
    Install(kAll);
    payWays = {"6", "8"};
    Open();
    const Rect r = frame->GetWindowRect();
    EXPECT_EQ(r.Width(), 877);
    EXPECT_EQ(r.Height(), 599);
    EXPECT_TRUE(frame->HasWindowRgn());
    EXPECT_FALSE(frame->WindowRgnContains({0, 0}));  // the rounded corner
    EXPECT_TRUE(frame->WindowRgnContains({438, 300}));
    EXPECT_EQ(frame->m_nShowState, 1);
    EXPECT_EQ(ctx.m_hMainWnd, frame->GetSafeHwnd());
    ASSERT_TRUE(frame->navigationBar());
    EXPECT_EQ(frame->navigationBar()->buttons().size(), top.size());

    // Tray: the tip, the menu with its check mark, the double click.
    const auto tips = ui_testing::TrayTips();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0], "岚帆台客户端");
    std::vector<MenuItem> shown;
    SetPopupMenuHook([&](const std::vector<MenuItem>& items, Point) {
        shown = items;
        return 0u;
    });
    frame->steps().autoStartCommand = [] { return std::string(" /autostart "); };
    ui_testing::TrayClick(CMainFrame::kTrayId, WM_RBUTTONUP);
    PumpMessages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "显示主界面");
    EXPECT_EQ(shown[1].text, "开机自动启动");
    EXPECT_TRUE(shown[1].checked);
    EXPECT_EQ(shown[2].id, 1238u);
    EXPECT_EQ(frame->m_bAutoRun, 1);

    // The close box and the system close hide; the double click shows again.
    frame->SendMessage(WM_COMMAND, 1075);
    EXPECT_FALSE(frame->IsWindowVisible());
    ui_testing::TrayClick(CMainFrame::kTrayId, WM_LBUTTONDBLCLK);
    PumpMessages();
    EXPECT_TRUE(frame->IsWindowVisible());
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_TRUE(frame->IsWindow());

    // Cancel, then a confirmed exit: threads, plug-ins, keep-alive and core, the event last.
    confirmAnswer = false;
    SetPopupMenuHook([](const std::vector<MenuItem>&, Point) { return 1238u; });
    ui_testing::TrayClick(CMainFrame::kTrayId, WM_RBUTTONUP);
    PumpMessages();
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(g_nExitGuard, 0);
    confirmAnswer = true;
    core->ClearCalls();
    frame->SendMessage(WM_COMMAND, 32794);
    frame->SendMessage(WM_COMMAND, 1238);  // the guard: no second question
    EXPECT_EQ(confirmations, 2);
    EXPECT_EQ(g_nExitGuard, 1);
    EXPECT_EQ(core->Calls("StopLitAliv").size(), 1u);  // "8" is present
    EXPECT_FALSE(txn.loaded());
    EXPECT_FALSE(frame->homePanel().loaded());
    EXPECT_FALSE(frame->noticeBoard().loaded());
    EXPECT_EQ(order, std::vector<std::string>{"close event"});
    EXPECT_TRUE(ui_testing::TrayTips().empty());
    EXPECT_EQ(notifier.front(), "0,0");
    SetPopupMenuHook(nullptr);
}

// The exit destroys the plug-ins' pages while their libraries are loaded: at
// an unload a page kept in the library would go after the library's later
// objects, which its threads may still use. The window's own children stay.
TEST_F(FrameTest, TheExitDestroysThePlugInPagesBeforeItFreesThePlugIns) {
    Install(kAll);
    const fs::path events = dir / "stub-events.txt";
    setenv("HOST_STUB_EVENTS", events.c_str(), 1);
    Open();
    frame->OnOpenModule(5, 0, "");
    frame->OnOpenModule(8, 0, "");
    frame->SendMessage(WM_COMMAND, 32794);
    setenv("HOST_STUB_EVENTS", "", 1);
    EXPECT_TRUE(frame->navigationBar()->IsWindow());
    EXPECT_TRUE(frame->control(1082)->IsWindow());
    std::vector<std::string> lines;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const std::string name : {"homepanel", "orderledger", "procureledger"}) {
        SCOPED_TRACE(name);
        const auto destroyed = std::find(lines.begin(), lines.end(), "destroy " + name);
        const auto unloaded = std::find(lines.begin(), lines.end(), "unload " + name);
        EXPECT_NE(destroyed, lines.end());
        EXPECT_TRUE(unloaded == lines.end() || destroyed < unloaded);
    }
}

// A tray exit while the order ledger's Show runs a loop of its own (a modal
// window, "hold", or a pump, "pump"): the loop ends (its end recorded as
// `endLine`) and the exit goes on once it has returned into the plug-in, so
// no library is freed while its code is on the stack.
void FrameTest::ExitDuring(const char* key, const char* endLine) {
    Install(kAll);
    const fs::path events = dir / "stub-events.txt";
    setenv("HOST_STUB_EVENTS", events.c_str(), 1);
    Open();
    frame->OnOpenModule(5, 0, "");  // loaded, no window yet
    Script("orderledger", key, "3000");
    probes["orderledger"].Free();   // the frame's load is the only one left
    SetPopupMenuHook([](const std::vector<MenuItem>&, Point) { return 1238u; });
    const Hwnd self = frame->GetSafeHwnd();
    const auto start = std::chrono::steady_clock::now();
    const auto within = [&](int seconds) { return std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds); };
    // A window left running behind the exit is ended late, so a fault shows
    // as a failure (or a crash) rather than a hang.
    std::function<void()> rescue = [&] {
        if (ModalRunsAbove(0) == 0) return;
        if (within(8)) return RunOnUiThread(rescue);
        ADD_FAILURE() << "the plug-in's loop outlived the exit";
        EndModalRunsAbove(0);
    };
    std::function<void()> drive = [&] {
        if (ModalRunsAbove(self) == 0 && within(5)) return RunOnUiThread(drive);
        ui_testing::TrayClick(CMainFrame::kTrayId, WM_RBUTTONUP);
        RunOnUiThread(rescue);
    };
    RunOnUiThread(drive);
    frame->OnOpenModule(5, 0, "");
    EXPECT_TRUE(PumpMessagesUntil([&] { return !txn.loaded(); }, std::chrono::seconds(5)));
    unsetenv("HOST_STUB_EVENTS");
    SetPopupMenuHook(nullptr);
    EXPECT_EQ(confirmations, 1);
    EXPECT_FALSE(frame->homePanel().loaded());
    EXPECT_EQ(order, std::vector<std::string>{"close event"});
    EXPECT_TRUE(ui_testing::TrayTips().empty());
    std::vector<std::string> lines;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const auto ended = std::find(lines.begin(), lines.end(), endLine);
    const auto unloaded = std::find(lines.begin(), lines.end(), "unload orderledger");
    EXPECT_NE(ended, lines.end());
    EXPECT_TRUE(ended < unloaded);
}

// The modal window ends as its Cancel does.
TEST_F(FrameTest, ATrayExitDuringAPlugInsModalWindowFreesItOnlyOnceItReturned) {
    ExitDuring("hold", "modal 2");
}

// A plug-in's own pump (counted as a modal run) is told to end.
TEST_F(FrameTest, ATrayExitDuringAPlugInsOwnPumpFreesItOnlyOnceItReturned) {
    ExitDuring("pump", "pump ended");
}

// Lock and unlock: the panels of the saved view, the eight buttons.
TEST_F(FrameTest, LockAndUnlock) {
    Install(kAll);
    Open();
    Reset("homepanel");
    Reset("noticeboard");
    frame->OnLock();
    EXPECT_FALSE(frame->control(1082)->IsWindowEnabled());
    EXPECT_FALSE(frame->navigationBar()->IsWindowVisible());
    EXPECT_EQ(Log("homepanel"), "ShowOrHide 3\n");
    EXPECT_EQ(Log("noticeboard"), "ShowOrHideWindow 0\n");
    struct Case {
        int view;
        const char* home;
        const char* notice;
    } cases[] = {{0, "ShowOrHide 1\n", "ShowOrHideWindow 5\n"},
                 {1, "ShowOrHide 2\n", "ShowOrHideWindow 5\n"},
                 {7, "", ""}};
    for (const auto& c : cases) {
        Reset("homepanel");
        Reset("noticeboard");
        frame->SendMessage(WM_HOST_UNLOCKED, WParam(c.view));
        EXPECT_EQ(Log("homepanel"), c.home) << c.view;
        EXPECT_EQ(Log("noticeboard"), c.notice) << c.view;
        EXPECT_TRUE(frame->control(1082)->IsWindowEnabled());
        EXPECT_TRUE(frame->navigationBar()->IsWindowVisible());
    }
}

// The default lock step: the lock screen over the work area, with the view it
// gives back; made anew by the next lock once an unlock has destroyed it.
TEST_F(FrameTest, DefaultLockStepShowsTheLockScreen) {
    Install({"txncore"});
    Open();
    frame->m_nCentreView = 1;
    frame->OnLock();
    auto* lock = dynamic_cast<CCLockScreen*>(frame->ChildWindowFromPoint({400, 300}));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->m_nViewNo, 1);
    EXPECT_TRUE(lock->IsWindowVisible());
    Rect r = lock->GetWindowRect();
    frame->ScreenToClient(r);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.Width(), 877);
    EXPECT_EQ(r.Height(), 542);
    lock->DestroyWindow();  // as an unlock does
    frame->SendMessage(WM_HOST_UNLOCKED, 1);
    frame->m_nCentreView = 3;
    frame->OnLock();
    EXPECT_EQ(lock->m_nViewNo, 3);
    EXPECT_TRUE(lock->IsWindow());
}

// 0x1351: 564343 is ignored whatever lParam; 564344 hides with 0 and shows with 1.
TEST_F(FrameTest, PeripheralMessage) {
    Install({"txncore"});
    Open();
    struct Case {
        WParam w;
        LParam l;
        bool visibleAfter;
    } cases[] = {{564343, 0, true}, {564343, 1, true}, {564344, 0, false},
                 {564344, 2, false}, {564344, 1, true}, {564343, 0, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(frame->SendMessage(WM_HOST_PERIPHERAL, c.w, c.l), 0);
        EXPECT_EQ(frame->IsWindowVisible(), c.visibleAfter) << c.w << "," << c.l;
    }
}

// Timer 100 runs the protection reminder once, two seconds after an empty phone.
TEST_F(FrameTest, ProtectionReminderOnce) {
    Install({"txncore"});
    ctx.m_strTelephone.clear();
    int reminders = 0;
    FrameSteps steps = DefaultFrameSteps();
    steps.runPwdProtReminder = [&](CMainFrame&) { ++reminders; };
    Open(steps);
    PumpMessagesFor(std::chrono::milliseconds(100));
    EXPECT_EQ(reminders, 0);
    EXPECT_TRUE(PumpMessagesUntil([&] { return reminders > 0; }, std::chrono::milliseconds(6000)));
    PumpMessagesFor(std::chrono::milliseconds(2300));
    EXPECT_EQ(reminders, 1);
}

// Mouse moves over the window reach the home panel's pre-translation.
TEST_F(FrameTest, MouseMovesReachTheHomePanel) {
    Install(kAll);
    Open();
    Reset("homepanel");
    ui_testing::MouseMove(frame->GetSafeHwnd(), {400, 300});
    EXPECT_NE(Log("homepanel").find("DllPreTranslateMessage mousemove"), std::string::npos);
}

// The navigation bar: one button per entry at 15 + 80 i, selection by code.
TEST_F(FrameTest, NavigationBar) {
    Install({"txncore"});
    top = {Entry("0", "0", "0"), Entry("1", "0", "1"), Entry("99", "0", "2"), Entry("1", "0", "3")};
    Open();
    CHomeDlg* bar = frame->navigationBar();
    ASSERT_EQ(bar->buttons().size(), 4u);
    Rect b = bar->buttons()[2]->GetWindowRect();
    bar->ScreenToClient(b);
    EXPECT_EQ(b.left, 15 + 160);
    EXPECT_EQ(b.Width(), 75);
    EXPECT_EQ(CHomeDlg::PictureOf("99"), "");
    EXPECT_EQ(CHomeDlg::PictureOf("37"), "netshopmng");
    bar->SelectCode("1");
    EXPECT_EQ(bar->selectedIndex(), 1);  // the first of the two
    bar->SelectCode("404");
    EXPECT_EQ(bar->selectedIndex(), 1);
    top.push_back(Entry("53", "0", "4"));
    bar->ShowWindow(SW_HIDE);
    bar->ShowWindow(SW_SHOW);
    ASSERT_EQ(bar->buttons().size(), 5u);
    EXPECT_TRUE(bar->buttons()[1]->IsSelected());
}

// Pay ways: flags from the server's list, or the list from PayCount.
TEST(PayWayList, FlagCases) {
    struct Store : PayCountStore {
        std::vector<std::string> writes;
        std::string flags;
        void SetPayExists(const std::string& k, const std::string& f) override { writes.push_back(k + "=" + f); }
        std::string GetPayExistsFlags() override { return flags; }
    };
    {
        Store s;
        PayWayList list{"6", "9", "8", "99"};
        std::array<std::uint8_t, 8> flags{};
        std::uint8_t ctxFlags[8] = {};
        BuildPayWayList(true, list, flags, ctxFlags, s);
        EXPECT_EQ(s.writes, (std::vector<std::string>{"BankPay=1", "CashPay=1", "VIPPay=0", "StoredvaluePay=0",
                                                      "StoredvalueNocardPay=0", "QSHOUYINPay=1", "WeiXinPay=0",
                                                      "AliPay=0"}));
        EXPECT_EQ(list.size(), 4u);  // the unknown code stays
        EXPECT_EQ(flags, (std::array<std::uint8_t, 8>{1, 1, 0, 0, 0, 1, 0, 0}));
        EXPECT_EQ(std::memcmp(ctxFlags, flags.data(), 8), 0);
    }
    struct Case {
        const char* stored;
        PayWayList expected;
    } cases[] = {{"10000001", {"6", "17"}}, {"", {}}, {"000001001", {"8"}}, {"11", {"6", "9"}}};
    for (const auto& c : cases) {
        Store s;
        s.flags = c.stored;
        PayWayList list;
        std::array<std::uint8_t, 8> flags{};
        BuildPayWayList(false, list, flags, nullptr, s);
        EXPECT_EQ(list, c.expected) << c.stored;
        EXPECT_TRUE(s.writes.empty());
    }
}

// Without "8" the keep-alive stops when the window starts.
TEST_F(FrameTest, KeepAliveStopsWithoutQrWallet) {
    Install({"txncore"});
    for (const auto& [ways, stops] : {std::pair<PayWayList, bool>{{"6", "9", "8"}, false}, {{"6"}, true}}) {
        payWays = ways;
        core->ClearCalls();
        Open();
        EXPECT_EQ(core->Calls("StopLitAliv").size(), stops ? 1u : 0u);
        frame.reset();
        txn.Free();
    }
}

// Hot keys: the first registration wins; ids move; failures are reported.
TEST_F(FrameTest, HotKeyRegistrationTable) {
    Install({"txncore"});
    Open();
    Dialog other;
    other.SetTemplate("other", WS_POPUP, Size{10, 10});
    other.CreateModeless();
    const Hwnd a = frame->GetSafeHwnd(), b = other.GetSafeHwnd();
    struct Case {
        Hwnd hwnd;
        int id;
        unsigned mods, vk;
        bool ok;
        int error;
    } cases[] = {
        {a, 1231, MOD_CONTROL | MOD_ALT, 'Q', true, 0},
        {b, 7, MOD_CONTROL | MOD_ALT, 'Q', false, kHotKeyAlreadyRegistered},  // first wins
        {b, 7, MOD_CONTROL, 'Q', true, 0},                                     // another key
        {a, 1231, MOD_CONTROL | MOD_ALT, 'Q', true, 0},                        // again: kept
        {a, 1231, MOD_SHIFT, 0x77, true, 0},                                   // the id moves to F8
        {b, 8, MOD_CONTROL | MOD_ALT, 'Q', true, 0},                           // freed by the move
        {a, 5, MOD_WIN, 0, false, kHotKeyInvalidKey},
        {0xFFFF, 1, MOD_ALT, 'A', false, kHotKeyInvalidWindow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegisterHotKey(c.hwnd, c.id, c.mods, c.vk), c.ok) << c.id << " " << c.vk;
        if (!c.ok) {
            EXPECT_EQ(GetLastHotKeyError(), c.error) << c.id;
        }
    }
    EXPECT_TRUE(ui_testing::PressHotKey(MOD_SHIFT, 0x77));
    EXPECT_FALSE(ui_testing::PressHotKey(MOD_ALT, 'Z'));
    EXPECT_TRUE(UnregisterHotKey(a, 1231));
    EXPECT_FALSE(UnregisterHotKey(a, 1231));
    EXPECT_EQ(GetLastHotKeyError(), kHotKeyNotRegistered);
    EXPECT_FALSE(ui_testing::PressHotKey(MOD_SHIFT, 0x77));
    UnregisterHotKey(b, 7);
    UnregisterHotKey(b, 8);
}
