// The notice panel through the test host, as the main window drives it.

#include <gtest/gtest.h>

#include "base/plugin_abi.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "plughost/action_reports.h"
#include "plughost/plug_host.h"
#include "sim/frontend_server.h"

using namespace platform::ui;

namespace {

using PfnSetmainhwnd = std::uint64_t (*)(std::uint64_t);

// Each test gets a server and a host of its own. `fe` is declared before `host`, so it is
// destroyed after it and outlives the loaded library.
struct NoticeBoard : ::testing::Test {
    sim::FrontEndServer fe;
    PlugHost host{SUITE_BIN_DIR "/noticeboard.so"};
    PfnShowNoticeBoardForm show = nullptr;
    PfnShowOrHideWindow showOrHide = nullptr;

    // The program directory and the server address are in the context before the library is
    // loaded. A failed ASSERT here keeps the test body from running, so the tests can use `show`
    // and `showOrHide` unchecked.
    void SetUp() override {
        host.context().m_strAppDir = host.programDir().string() + "/";
        host.context().m_strUrl = fe.url();
        ASSERT_TRUE(host.Load("noticeboard.dll"));
        for (const char* name : {"ShowNoticeBoardForm", "Setmainhwnd", "ShowOrHideWindow"})
            ASSERT_TRUE(host.module().Bind(name)) << name;
        show = host.module().Get<PfnShowNoticeBoardForm>("ShowNoticeBoardForm");
        showOrHide = host.module().Get<PfnShowOrHideWindow>("ShowOrHideWindow");
    }
    Window* Open(int x = 646, int y = 160, int cx = 303, int cy = 409) {
        return FromHandle(show(host.hostWindow(), &host.context(), x, y, cx, cy));
    }
    std::vector<std::string> Labels(std::size_t atLeast) { return ReportedActions(fe, atLeast); }
};

// The steps run on one panel, so each expectation depends on the step before it: 0 hides and 5
// shows, while 1 leaves a hidden panel hidden and a visible one visible.
TEST_F(NoticeBoard, ShownOnceMovedLaterAndShownOrHiddenByCode) {
    showOrHide(0);  // nothing yet
    EXPECT_EQ(host.module().Get<PfnSetmainhwnd>("Setmainhwnd")(77), 77u);
    Window* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(panel->GetParentHwnd(), host.hostWindow());
    const struct {
        int code;
        bool visible;
    } steps[] = {{0, false}, {1, false}, {5, true}, {1, true}, {4, true}, {0, false}, {5, true}};
    for (const auto& s : steps) {
        showOrHide(s.code);
        EXPECT_EQ(panel->IsWindowVisible(), s.visible) << s.code;
    }
    // A second call gives the same window back and moves it. The size becomes edges in the check
    // below: 600 + 320 = 920 and 150 + 400 = 550.
    Window* again = Open(600, 150, 320, 400);
    EXPECT_EQ(again, panel);
    Rect r = panel->GetWindowRect();
    // GetWindowRect is in screen coordinates, so the rectangle is brought into the host window's
    // before it is compared.
    FromHandle(host.hostWindow())->ScreenToClient(r);
    EXPECT_EQ(r, (Rect{600, 150, 920, 550}));
}

TEST_F(NoticeBoard, TheShopPictureIsPlacedFromTheParentsSize) {
    Window* main = FromHandle(host.hostWindow());
    main->MoveWindow(0, 0, 950, 600, true);
    const Rect client = main->GetClientRect();
    Window* panel = Open();
    Window* picture = panel->GetDlgItem(10003);
    ASSERT_NE(picture, nullptr);
    Rect r = picture->GetWindowRect();
    panel->ScreenToClient(r);
    // For a client area of 950 x 600 this gives top 170, right edge 15 + 950 - 40 = 925 and bottom
    // 170 + 600 - 15 = 755.
    const int top = client.Height() - 430;
    EXPECT_EQ(r, (Rect{15, top, 15 + client.Width() - 40, top + client.Height() - 15}));
}

TEST_F(NoticeBoard, TheQuickCashierIsPostedAndReported) {
    Window* panel = Open();
    // Posted, not sent: the host handles it after the click has returned.
    bool clickReturned = false;
    std::vector<std::pair<int, bool>> opened;
    // Each request is stored with the flag's value at that moment. One handled inside SendMessage
    // would be stored as {1, false} and fail the comparison.
    host.SetOpenModuleAnswer([&](int code) { opened.emplace_back(code, clickReturned); });
    panel->SendMessage(WM_COMMAND, 1100, 0);
    clickReturned = true;
    PumpMessages();
    EXPECT_EQ(opened, (std::vector<std::pair<int, bool>>{{1, true}}));
    panel->SendMessage(WM_COMMAND, 1101, 0);
    // The whole vectors are compared, so the order of the two clicks counts too.
    EXPECT_EQ(Labels(2), (std::vector<std::string>{"推荐功能-快速收银", "推荐功能-商圈管理"}));
}

}  // namespace
