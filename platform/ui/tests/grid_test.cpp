#include <gtest/gtest.h>

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing.h"
#include "platform/ui/wheel.h"

namespace ui = platform::ui;

namespace {
struct Clicks : ui::Window {
    std::vector<std::pair<std::int64_t, ui::Grid::Cell>> seen;
    ui::Grid* grid = nullptr;
    ui::LResult WindowProc(const ui::Message& m) override {
        if (m.id == ui::WM_NOTIFY && grid) seen.emplace_back(m.lParam, grid->GetClickCell());
        return Window::WindowProc(m);
    }
};
struct GridFixture : ::testing::Test {
    Clicks parent;
    ui::Grid grid;
    void SetUp() override {
        ASSERT_TRUE(parent.Create("p", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 400, 300}, nullptr));
        ASSERT_TRUE(grid.Create({0, 0, 400, 300}, &parent, 25475));
        parent.grid = &grid;
        grid.SetCols(3);
        grid.SetRows(5);
        grid.SetRowHeight(20);
        for (int c = 0; c < 3; ++c) grid.SetColWidth(c, 100);
        grid.SetTextMatrix(0, 0, "序号");
        grid.SetTextMatrix(0, 1, "商品名称");
        grid.SetTextMatrix(0, 2, "小计");
    }
};
}  // namespace

TEST_F(GridFixture, CellsHeadersAndRectangles) {
    grid.SetTextMatrix(2, 1, "可乐");
    EXPECT_EQ(grid.GetTextMatrix(2, 1), "可乐");
    EXPECT_EQ(grid.GetTextMatrix(9, 1), "") << "outside the grid";
    EXPECT_EQ(grid.FindColumn("小计"), 2);
    EXPECT_EQ(grid.FindColumn("库存"), -1);
    ui::Rect rc;
    ASSERT_TRUE(grid.GetCellRect(2, 1, rc));
    EXPECT_EQ(rc, (ui::Rect{100, 40, 200, 60}));
    EXPECT_FALSE(grid.GetCellRect(5, 0, rc));
    EXPECT_EQ(grid.HitTest({150, 45}).row, 2);
    EXPECT_EQ(grid.HitTest({150, 45}).col, 1);
    EXPECT_EQ(grid.HitTest({350, 45}).col, -1) << "right of the last column";
    // A hidden column takes no room and keeps its width for when it shows again.
    grid.SetColHidden(1, true);
    EXPECT_TRUE(grid.GetColHidden(1));
    EXPECT_EQ(grid.GetColWidth(1), 100);
    EXPECT_EQ(grid.HitTest({150, 45}).col, 2);
    grid.SetColHidden(1, false);
    EXPECT_EQ(grid.HitTest({150, 45}).col, 1);
    grid.SetRows(3);
    EXPECT_EQ(grid.GetTextMatrix(2, 1), "可乐") << "rows kept when shrinking past them";
}

TEST_F(GridFixture, RowsThatDoNotFitScrollUnderTheHeader) {
    grid.SetRows(40);  // 14 rows below the header fit
    grid.SetTextMatrix(30, 0, "30");
    EXPECT_EQ(grid.GetTopRow(), 1);
    grid.SetSelectedRow(30);
    EXPECT_EQ(grid.GetTopRow(), 17);
    ui::Rect rc;
    ASSERT_TRUE(grid.GetCellRect(30, 0, rc));
    EXPECT_EQ(rc, (ui::Rect{0, 280, 100, 300}));
    EXPECT_EQ(grid.HitTest({10, 285}).row, 30);
    EXPECT_EQ(grid.HitTest({10, 5}).row, 0) << "the header stays";
    grid.SendMessage(ui::WM_MOUSEWHEEL, ui::WParam(120) << 16, 0);
    EXPECT_EQ(grid.GetTopRow(), 14);
    grid.SetTopRow(100);
    EXPECT_EQ(grid.GetTopRow(), 26) << "no further than the last row";
    grid.SetSelectedRow(2);
    EXPECT_EQ(grid.GetTopRow(), 2);
    grid.SetRows(5);
    EXPECT_EQ(grid.GetTopRow(), 1) << "all rows fit again";
}

TEST_F(GridFixture, ClicksCarryTheirCellAndTickBoxes) {
    grid.SetCellCheckBox(1, 0, true);
    ui::Rect rc;
    grid.GetCellRect(1, 0, rc);
    ui::testing::Click(grid.GetSafeHwnd(), {rc.left + 8, rc.top + 10});  // on the box
    ui::PumpMessages();
    EXPECT_TRUE(grid.GetCellChecked(1, 0));
    EXPECT_EQ(grid.GetSelectedRow(), 1);
    ui::testing::Click(grid.GetSafeHwnd(), {rc.left + 60, rc.top + 10});  // beside it: no toggle
    ui::PumpMessages();
    EXPECT_TRUE(grid.GetCellChecked(1, 0));
    grid.SetCellChecked(2, 0, true);
    EXPECT_FALSE(grid.GetCellChecked(2, 0)) << "a cell without a box has no state";
    ASSERT_EQ(parent.seen.size(), 2u);
    EXPECT_EQ(parent.seen[0].first, ui::GRIDN_CLICK);
    EXPECT_EQ(parent.seen[1].second.row, 1);
    EXPECT_EQ(parent.seen[1].second.col, 0);
    ui::testing::Click(grid.GetSafeHwnd(), {150, 5});  // the header: no selection
    ui::PumpMessages();
    EXPECT_EQ(grid.GetSelectedRow(), 1);
    grid.SetChecksFollowClicks(false);  // the owner turns the boxes
    ui::testing::Click(grid.GetSafeHwnd(), {rc.left + 8, rc.top + 10});
    ui::PumpMessages();
    EXPECT_TRUE(grid.GetCellChecked(1, 0));
    EXPECT_EQ(parent.seen.size(), 4u) << "the click is still told";
}

TEST_F(GridFixture, SuspendedRedrawPaintsOnceOnResume) {
    ui::PumpMessages();
    (void)ui::testing::Render(grid.GetSafeHwnd());
    const int before = grid.PaintCount();
    grid.SetRedraw(false);
    for (int r = 1; r < 5; ++r) grid.SetTextMatrix(r, 1, "行" + std::to_string(r));
    ui::PumpMessages();
    EXPECT_EQ(grid.PaintCount(), before);
    grid.SetRedraw(true);
    const ui::Image shot = ui::testing::Render(grid.GetSafeHwnd());
    EXPECT_GT(grid.PaintCount(), before);
    EXPECT_EQ(shot.GetPixel(50, 5), ui::Rgb(236, 236, 236)) << "the header shaded";
}

TEST_F(GridFixture, CellEditingAsksFiltersKeysAndReports) {
    std::vector<std::string> told;
    grid.SetTextMatrix(2, 1, "3");
    grid.SetEditEvents({[&](int row, int col, bool& cancel) {
                            told.push_back("before " + std::to_string(row) + "," + std::to_string(col));
                            cancel = col != 1;
                        },
                        [&](int, int, unsigned& key) {
                            if (key == 'x') key = '9';                                 // changed
                            else if (key != 0x0D && (key < '0' || key > '9')) key = 0;  // dropped
                        },
                        [&](int row, int col) { told.push_back("after " + grid.GetTextMatrix(row, col)); },
                        [&](int row, int col) { told.push_back("cancel " + std::to_string(row) + "," + std::to_string(col)); }});
    EXPECT_FALSE(grid.StartEdit(0, 1)) << "the header row";
    EXPECT_FALSE(grid.StartEdit(2, 2)) << "refused by the owner";
    ui::Rect rc;
    grid.GetCellRect(2, 1, rc);
    ui::testing::DoubleClick(grid.GetSafeHwnd(), {rc.left + 5, rc.top + 5});
    ui::PumpMessages();
    ASSERT_TRUE(grid.IsEditing());
    EXPECT_EQ(grid.Editor()->GetWindowText(), "3");
    ui::testing::TypeText(grid.Editor()->GetSafeHwnd(), "4a x");
    ui::PumpMessages();
    EXPECT_EQ(grid.Editor()->GetWindowText(), "49");
    ui::testing::PressKey(grid.Editor()->GetSafeHwnd(), 0x0D);
    ui::PumpMessages();
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(grid.GetTextMatrix(2, 1), "49");
    // Esc closes it unchanged, told as a cancel.
    ASSERT_TRUE(grid.StartEdit(3, 1));
    ui::testing::TypeText(grid.Editor()->GetSafeHwnd(), "5");
    ui::testing::PressKey(grid.Editor()->GetSafeHwnd(), 0x1B);
    ui::PumpMessages();
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(grid.GetTextMatrix(3, 1), "");
    EXPECT_EQ(told, (std::vector<std::string>{"before 2,2", "before 2,1", "after 49", "before 3,1", "cancel 3,1"}));
}

TEST_F(GridFixture, AMergedRowJoinsNeighbouringEqualTexts) {
    int first = -1, last = -1;
    for (int c = 0; c < 3; ++c) grid.SetTextMatrix(1, c, c < 2 ? "订单详情" : "x");
    grid.GetMergedRange(1, 0, first, last);
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(0, 0)) << "not merged until asked";
    grid.SetMergeRow(1, true);
    EXPECT_TRUE(grid.GetMergeRow(1));
    EXPECT_FALSE(grid.GetMergeRow(2));
    grid.GetMergedRange(1, 1, first, last);
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(0, 1));
    grid.GetMergedRange(1, 2, first, last);
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(2, 2));
    grid.SetTextMatrix(1, 2, "订单详情");
    grid.GetMergedRange(1, 0, first, last);
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(0, 2));
    grid.GetMergedRange(9, 0, first, last);
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(0, 0)) << "outside the grid";
    grid.SetFixedCols(1);
    EXPECT_EQ(grid.GetFixedCols(), 1);
    grid.SetCellBold(1, 0, true);
    grid.SetCellBackColor(1, 0, ui::Rgb(250, 250, 250));
    grid.UpdateWindow();  // paints the merged row once, without trouble
}
