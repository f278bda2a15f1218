// The library as the main window drives it: loaded by file name through the
// test host, the exports called in the host's order.

#include <gtest/gtest.h>

#include "platform/ui/window.h"
#include "plughost/home_panel.h"
#include "plughost/plug_host.h"

using namespace platform::ui;

namespace {

struct HomePanelExports : ::testing::Test {
    PlugHost host{SUITE_BIN_DIR "/homepanel.so"};
    HomePanelHost panel{host};
    HomePanelHost::Lists lists;

    void SetUp() override {
        ASSERT_TRUE(host.Load("homepanel.dll"));
        ASSERT_EQ(panel.Bind(), "");
    }
    Hwnd Visible() const {
        Window* w = panel.VisiblePanel();
        return w ? w->GetSafeHwnd() : 0;
    }
};

TEST_F(HomePanelExports, TheHostsOpeningLeavesTheHomePanelShown) {
    const Hwnd navigation = panel.Open(lists, "|14|", true);
    ASSERT_NE(navigation, 0u);
    Window* nav = FromHandle(navigation);
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->GetParentHwnd(), host.hostWindow());
    EXPECT_FALSE(nav->IsWindowVisible());
    const Hwnd home = Visible();
    ASSERT_NE(home, 0u);
    EXPECT_NE(home, navigation);
    EXPECT_EQ(FromHandle(home)->GetParentHwnd(), host.hostWindow());
    const Rect r = nav->GetWindowRect();
    EXPECT_EQ(r.Width(), HomePanelHost::kWidth);
    EXPECT_EQ(r.Height(), HomePanelHost::kHeight);
    EXPECT_EQ(FromHandle(home)->GetWindowRect().left, r.left);
    EXPECT_EQ(FromHandle(home)->GetWindowRect().top, r.top);
}

TEST_F(HomePanelExports, ShowOrHideByType) {
    const Hwnd navigation = panel.Open(lists, "", false);
    const Hwnd home = Visible();
    struct Step {
        int type;
        Hwnd visible;
    };
    const Step steps[] = {{2, navigation}, {0, navigation}, {4, navigation}, {1, home},
                          {3, 0},          {4, 0},          {2, navigation}, {1, home}};
    for (const auto& s : steps) {
        panel.ShowOrHide(s.type);
        EXPECT_EQ(Visible(), s.visible) << s.type;
        EXPECT_EQ(FromHandle(navigation)->IsWindowVisible(), s.visible == navigation) << s.type;
    }
}

TEST_F(HomePanelExports, ASecondShowDlgKeepsTheWindowsWhereTheyAre) {
    const Hwnd navigation = panel.Open(lists, "", false);
    const Hwnd home = Visible();
    const Rect before = FromHandle(navigation)->GetWindowRect();
    EXPECT_EQ(panel.ShowDlg(40, 10, 300, 200), navigation);
    EXPECT_EQ(FromHandle(navigation)->GetWindowRect(), before);
    EXPECT_EQ(Visible(), home);
    EXPECT_EQ(FromHandle(home)->GetWindowRect(), before);
}

TEST_F(HomePanelExports, CallsBeforeTheFirstShowDlgChangeNothing) {
    panel.ShowOrHide(2);
    panel.SetShowPos(8);
    panel.MouseMove(100, 200);
    EXPECT_EQ(Visible(), 0u);
    std::vector<PanelButton> buttons(3);
    panel.SetBtnVector("VIP", &buttons);
    panel.SetBtnVector("vip", nullptr);
    panel.SetParam("power", "x");
    panel.SetParam(nullptr, nullptr);
    const Hwnd navigation = panel.Open(lists, "", false);
    EXPECT_NE(navigation, 0u);
    panel.ShowOrHide(2);
    panel.SetShowPos(8);
    panel.MouseMove(100, 200);
    EXPECT_EQ(Visible(), navigation);
}

}  // namespace
