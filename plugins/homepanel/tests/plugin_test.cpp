// The library as the main window drives it: loaded by file name through the
// test host, the exports called in the host's order.

#include <gtest/gtest.h>

#include "platform/ui/window.h"
#include "plughost/home_panel.h"
#include "plughost/plug_host.h"

using namespace platform::ui;

namespace {

// Loads and binds the library anew for each test. The host is declared before the panel that
// refers to it, so it is built first and destroyed last.
struct HomePanelExports : ::testing::Test {
    PlugHost host{SUITE_BIN_DIR "/homepanel.so"};
    HomePanelHost panel{host};
    HomePanelHost::Lists lists;

    // Bind answers with a text, and an empty one means success. A failed ASSERT here keeps the
    // test body from running on unbound exports.
    void SetUp() override {
        ASSERT_TRUE(host.Load("homepanel.dll"));
        ASSERT_EQ(panel.Bind(), "");
    }
    static std::vector<PanelButton> Entries(std::initializer_list<int> ids) {
        std::vector<PanelButton> list;
        for (int id : ids) list.emplace_back().id = std::to_string(id);
        return list;
    }
    // A button's cell in the panel's client area.
    static Rect Cell(Window& nav, int id) {
        // Both rectangles are in screen coordinates, so taking off the panel's corner makes the
        // expected cells independent of where the window stands.
        const Rect panel = nav.GetWindowRect(), r = nav.GetDlgItem(id)->GetWindowRect();
        return {r.left - panel.left, r.top - panel.top, r.right - panel.left, r.bottom - panel.top};
    }
    // Turns "no panel visible" into 0, so a test can compare the result with a handle directly.
    Hwnd Visible() const {
        Window* w = panel.VisiblePanel();
        return w ? w->GetSafeHwnd() : 0;
    }
};

TEST_F(HomePanelExports, TheHostsOpeningLeavesTheHomePanelShown) {
    // Open returns the navigation panel's handle although it is the home panel that ends up shown;
    // the tests get the home handle through Visible.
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
    // The order matters: 0 and 4 must keep whatever the step before left. After 2 that is the
    // navigation panel, after 3 it is nothing, so an unknown type cannot pass by falling back to a
    // default panel.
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
    // Position and size both differ from the opening call, so equal rectangles afterwards show
    // that the arguments were not applied, and the equal handle that no second panel was made.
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
    // A kind in the wrong case, a null list, an unknown name and a null name all have to be
    // tolerated, and the opening that follows must still succeed.
    std::vector<PanelButton> buttons(3);
    panel.SetBtnVector("VIP", &buttons);
    panel.SetBtnVector("vip", nullptr);
    panel.SetParam("power", "x");
    panel.SetParam(nullptr, nullptr);
    const Hwnd navigation = panel.Open(lists, "", false);
    EXPECT_NE(navigation, 0u);
    // The lists are empty here, so picking a group finds no buttons to show, yet the navigation
    // panel has to stay visible.
    panel.ShowOrHide(2);
    panel.SetShowPos(8);
    panel.MouseMove(100, 200);
    EXPECT_EQ(Visible(), navigation);
}

TEST_F(HomePanelExports, GroupsAreBuiltHiddenAtTheFirstShowingAndSwitchedBySetShowPos) {
    lists[0] = Entries({2, 3, 5, 9});                          // cash
    lists[3] = Entries({15, 16, 17, 18, 19, 20, 21, 22, 51});  // fund
    Window* nav = FromHandle(panel.Open(lists, "", false));
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->GetDlgItem(2), nullptr);  // nothing before the first showing
    panel.ShowOrHide(2);
    ASSERT_NE(nav->GetDlgItem(2), nullptr);
    EXPECT_FALSE(nav->GetDlgItem(2)->IsWindowVisible());
    EXPECT_FALSE(nav->GetDlgItem(15)->IsWindowVisible());

    panel.SetShowPos(1);
    // Cells are 132 wide and 135 high with 5 between them: the second starts at 15 + 132 + 5 =
    // 152, the third at 289 and the fourth at 426.
    const std::pair<int, Rect> cash[] = {
        {2, {15, 10, 147, 145}}, {3, {152, 10, 284, 145}}, {5, {289, 10, 421, 145}}, {9, {426, 10, 558, 145}}};
    for (const auto& [id, cell] : cash) {
        EXPECT_TRUE(nav->GetDlgItem(id)->IsWindowVisible()) << id;
        EXPECT_EQ(Cell(*nav, id), cell) << id;
    }
    EXPECT_FALSE(nav->GetDlgItem(15)->IsWindowVisible());

    panel.SetShowPos(14);
    EXPECT_FALSE(nav->GetDlgItem(2)->IsWindowVisible());
    EXPECT_TRUE(nav->GetDlgItem(15)->IsWindowVisible());
    EXPECT_TRUE(nav->GetDlgItem(51)->IsWindowVisible());
    EXPECT_EQ(Cell(*nav, 51), (Rect{15, 460, 147, 595}));  // the ninth below the fifth, not over it
    // Sending 14 again must not toggle the group off, and 2 leaves the shown group standing. Here
    // 2 is a position code, not the cash button with that id.
    for (int code : {14, 2}) {
        panel.SetShowPos(code);
        EXPECT_TRUE(nav->GetDlgItem(15)->IsWindowVisible()) << code;
        EXPECT_FALSE(nav->GetDlgItem(2)->IsWindowVisible()) << code;
    }
}

TEST_F(HomePanelExports, EveryShowingRebuildsWhileTheRebindFlagIsSet) {
    lists[0] = Entries({2, 3});
    for (bool rebound : {false, true}) {
        SCOPED_TRACE(rebound);
        // Each pass has its own host and binding, so the buttons checked come from that pass's
        // Open and its rebind flag.
        PlugHost fresh{SUITE_BIN_DIR "/homepanel.so"};
        ASSERT_TRUE(fresh.Load("homepanel.dll"));
        HomePanelHost p{fresh};
        ASSERT_EQ(p.Bind(), "");
        Window* nav = FromHandle(p.Open(lists, "", rebound));
        p.ShowOrHide(2);
        p.SetShowPos(1);
        Window* first = nav->GetDlgItem(2);
        ASSERT_NE(first, nullptr);
        // The handle is kept for the comparison, not the pointer, because a rebuild replaces the
        // button's window and the old pointer must not be used after it.
        const Hwnd before = first->GetSafeHwnd();
        // Going to the home panel and back makes the second showing, the one at which a rebuild
        // can be told from plain reuse.
        p.ShowOrHide(1);
        p.ShowOrHide(2);
        ASSERT_NE(nav->GetDlgItem(2), nullptr);
        // Without the flag the same button comes back, still visible from SetShowPos(1); with it
        // the handle is new and the button hidden.
        EXPECT_EQ(nav->GetDlgItem(2)->GetSafeHwnd() != before, rebound);
        EXPECT_EQ(nav->GetDlgItem(2)->IsWindowVisible(), !rebound);  // new buttons wait for SetShowPos
    }
}

}  // namespace
