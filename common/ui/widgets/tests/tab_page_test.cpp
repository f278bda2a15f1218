/*
 * Exercises a tab strip: selecting tabs, telling the owner, showing and hiding pages, painting the
 * content area and laying it out. The fixture creates four pages as children of the owner, and
 * AddTab hands them to the strip. Owner records each WM_TAB_CHANGED as a pair of previous and new
 * tab, with -1 for no previous tab. Settle pumps messages for 20 ms so that queued work is done
 * before results are checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/testing.h"
#include "platform/ui/window_tree.h"
#include "widgets/tab_page.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

class Owner : public ui::Window {
public:
    std::vector<std::pair<long, long>> changes;

    ui::LResult WindowProc(const ui::Message& m) override {
        if (m.id == WM_TAB_CHANGED) {
            // wParam is unsigned; going through a signed type turns "no previous tab" back into -1
            // rather than a huge number.
            changes.emplace_back(long(std::int64_t(m.wParam)), long(m.lParam));
            return 0;
        }
        return Window::WindowProc(m);
    }
};

// Members are destroyed in reverse order, so the pages and the strip go before the owner window
// they were created in.
struct TabStrip : ::testing::Test {
    Owner owner;
    CUITabpage strip;
    CWidget pages[4];

    void SetUp() override {
        ASSERT_TRUE(owner.Create("owner", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 500, 300}, nullptr));
        ASSERT_TRUE(strip.Create(&owner, {0, 0, 480, 280}, ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP));
        for (CWidget& p : pages) ASSERT_TRUE(p.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 50, 50}, &owner));
    }
    void Settle() { ui::PumpMessagesFor(20ms); }
};

}  // namespace

TEST_F(TabStrip, FirstTabIsShownAndAnnouncedOnceWithAutoSelect) {
    strip.AddTab(0, &pages[0], "付款查询");
    strip.AddTab(1, &pages[1], "付款制单");
    Settle();
    EXPECT_EQ(strip.GetCurrentTab(), 0);
    // Adding the second tab does not move the selection, so the owner hears of one change, from
    // none to tab 0.
    ASSERT_EQ(owner.changes.size(), 1u);
    EXPECT_EQ(owner.changes[0], std::make_pair(-1L, 0L));
    EXPECT_TRUE(strip.GetCenter(0)->IsWindowVisible());
    EXPECT_FALSE(strip.GetCenter(1)->IsWindowVisible());
    EXPECT_EQ(strip.GetButton(0)->GetState(), 1);
    EXPECT_EQ(strip.GetButton(1)->GetState(), 0);
    // Buttons side by side, 95 wide with a gap of 3.
    EXPECT_EQ(strip.GetButton(1)->GetWindowRect().left - strip.GetButton(0)->GetWindowRect().left, 98);
}

TEST_F(TabStrip, NoAutoSelectWaitsForSelectTab) {
    // With -1 no tab is selected as tabs are added: the current tab stays -1 and the owner hears
    // nothing.
    strip.SetAutoSelect(-1);
    strip.AddTab(0, &pages[0], "a");
    strip.AddTab(1, &pages[1], "b");
    // A second page of tab 1 gets no button of its own and stays hidden.
    strip.AddTab(1, &pages[2], "b");
    Settle();
    EXPECT_EQ(strip.GetTabCount(), 2);
    EXPECT_EQ(strip.GetCurrentTab(), -1);
    EXPECT_TRUE(owner.changes.empty());
    EXPECT_EQ(strip.GetCenter(1)->GetPageCount(), 2);

    // The arguments are the tab, the page within it and whether to tell the owner. Page 1 of tab 1
    // is pages[2], so pages[1] has to be hidden.
    strip.SelectTab(1, 1, 0);  // quiet
    Settle();
    EXPECT_EQ(strip.GetCurrentTab(), 1);
    EXPECT_TRUE(owner.changes.empty());
    EXPECT_TRUE(pages[2].IsWindowVisible());
    EXPECT_FALSE(ui::HasVisibleStyle(&pages[1]));
    EXPECT_EQ(strip.GetActivePage(1), 1);
    EXPECT_EQ(strip.GetActivePage(0), 0);  // nothing visible there

    strip.SelectTab(0, 0, 1);
    Settle();
    ASSERT_EQ(owner.changes.size(), 1u);
    // The quiet switch was not announced but still counts: the previous tab reported here is 1.
    EXPECT_EQ(owner.changes[0], std::make_pair(1L, 0L));
    // SelectTab ignores an unknown id and tab 0 stays current, unlike WM_TAB_SELECT, which accepts
    // one.
    strip.SelectTab(7, 0, 1);  // no such tab
    Settle();
    EXPECT_EQ(strip.GetCurrentTab(), 0);
}

TEST_F(TabStrip, ClicksSelectAndTheCurrentTabAnswersMinusOne) {
    strip.AddTab(0, &pages[0], "a");
    strip.AddTab(1, &pages[1], "b");
    Settle();
    // Drops the announcement of the automatic first selection, so the counts below start with the
    // click.
    owner.changes.clear();
    ui::testing::Click(strip.GetButton(1)->GetSafeHwnd(), {10, 10});
    Settle();
    EXPECT_EQ(strip.GetCurrentTab(), 1);
    ASSERT_EQ(owner.changes.size(), 1u);
    EXPECT_EQ(owner.changes[0], std::make_pair(0L, 1L));
    EXPECT_TRUE(strip.GetCenter(1)->IsWindowVisible());
    EXPECT_FALSE(strip.GetCenter(0)->IsWindowVisible());

    // Tab 1 is already current, so the answer is -1 and the owner is not told: the total of 2
    // below is the click and the request for id 9.
    EXPECT_EQ(strip.SendMessage(WM_TAB_SELECT, 0, 1), -1);
    // An id without a tab hides every area and still tells the owner.
    EXPECT_EQ(strip.SendMessage(WM_TAB_SELECT, 0, 9), 0);
    Settle();
    EXPECT_EQ(owner.changes.size(), 2u);
    EXPECT_EQ(strip.GetCurrentTab(), 9);
    EXPECT_FALSE(strip.GetCenter(1)->IsWindowVisible());
}

TEST_F(TabStrip, ContentAreaDrawsItsBandOnlyWhenTallEnough) {
    // The second area is 157 - 110 = 47 pixels high, the largest height without a band, and shows
    // the plain frame colour.
    CUITabCenter tall, flat;
    ASSERT_TRUE(tall.Create({0, 0, 100, 100}, &owner, ui::WS_CHILD | ui::WS_VISIBLE));
    ASSERT_TRUE(flat.Create({0, 110, 100, 157}, &owner, ui::WS_CHILD | ui::WS_VISIBLE));
    Settle();
    const ui::Image a = tall.PrintClient();
    const ui::Image b = flat.PrintClient();
    EXPECT_EQ(a.GetPixel(0, 0), ui::Rgb(179, 201, 216));
    EXPECT_EQ(a.GetPixel(50, 1), ui::Rgb(210, 238, 253));
    // Row 80 of 100 is covered by bands 26 to 44. The last one wins: 210 + 44 = 254, while the
    // other two channels stop at 255.
    EXPECT_EQ(a.GetPixel(50, 80), ui::Rgb(254, 255, 255));
    EXPECT_EQ(b.GetPixel(50, 20), ui::Rgb(179, 201, 216));
}

// Every pixel as the frame and 45 overlapping bands, each drawn over the
// last, make it; heights at the edge of the band too.
TEST_F(TabStrip, ContentAreaIsTheFrameUnderItsOverlappingBandsPixelForPixel) {
    // At 47 the frame fills everything; at 48 each band is two rows high. At height 140, row 30 is
    // last covered by band 29, giving (239, 255, 255).
    for (int height : {47, 48, 49, 91, 140}) {
        CUITabCenter center;
        ASSERT_TRUE(center.Create({0, 0, 60, height}, &owner, ui::WS_CHILD | ui::WS_VISIBLE));
        Settle();
        const ui::Image shot = center.PrintClient();
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 60; ++x) {
                ui::ColorRef want = ui::Rgb(179, 201, 216);
                if (height > 47)
                    for (int k = 0; k < 45; ++k)
                        if (x >= 1 && x < 59 && y >= 1 + k && y < height - 45 + k)
                            want = ui::Rgb(std::min(210 + k, 255), std::min(238 + k, 255), std::min(253 + k, 255));
                // Every mismatch is counted but only the first three are reported, which keeps a
                // failing run readable.
                if (shot.GetPixel(x, y) != want && wrong++ < 3)
                    ADD_FAILURE() << "height " << height << " pixel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0) << "height " << height;
    }
}

TEST_F(TabStrip, PagesFillTheirContentAreaAndFollowTheStripSize) {
    strip.AddTab(0, &pages[0], "a");
    Settle();
    CUITabCenter* center = strip.GetCenter(0);
    // GetWindowRect answers in screen coordinates, so each rectangle is converted to its parent's
    // client area before it is compared.
    ui::Rect area = center->GetWindowRect();
    strip.ScreenToClient(area);
    EXPECT_EQ(area, (ui::Rect{0, 29, 478, 276}));  // under the 31-pixel buttons, 2 above their bottom
    ui::Rect page = pages[0].GetWindowRect();
    center->ScreenToClient(page);
    // The area is 478 by 276 - 29 = 247. The page starts 2 from its left and 1 from its top, and
    // is 4 smaller both ways.
    EXPECT_EQ(page, (ui::Rect{2, 1, 2 + 478 - 4, 1 + 247 - 4}));
    strip.MoveWindow(0, 0, 300, 200, true);
    Settle();
    area = center->GetWindowRect();
    strip.ScreenToClient(area);
    // The margins hold at the new size: 300 - 2 = 298 across and 200 - 4 = 196 down.
    EXPECT_EQ(area, (ui::Rect{0, 29, 298, 196}));
}
