/*
 * Drives a report-style list through its calls, simulated mouse and keyboard input, and printed
 * images. The usual path is to declare columns, call ApplyColumns, queue cells by column key with
 * SetPendingValue and turn them into a row with AddRow. Rows keep their values by key, while the
 * text shown may come from a value map. List column 0 holds the row number under the key ORDERXH,
 * and declared columns that are shown follow from 1. The Page window around the list records the
 * check-all and notify messages it receives.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing.h"
#include "testkit/temp_dir.h"
#include "widgets/ui_list_ctrl.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

class Page : public ui::Window {
public:
    std::vector<ui::Message> got;
    ui::LResult WindowProc(const ui::Message& m) override {
        if (m.id == WM_LIST_CHECKALL || m.id == WM_NOTIFY) {
            got.push_back(m);
            // Returning 0 ends the handling here; messages of other kinds go on to the base
            // window.
            return 0;
        }
        return Window::WindowProc(m);
    }
};

struct PagedList : ::testing::Test {
    testkit::TempDir dir;
    Page page;
    CUICListCtrl list;

    void SetUp() override {
        ASSERT_TRUE(page.Create("page", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 640, 400}, nullptr));
        ASSERT_TRUE(list.Create(&page, {10, 10, 610, 390}, 8006));
        // A button picture for the button cells.
        ui::Image::Create(20, 10, false).SavePng(dir.path() / "btn.png");
        // Registered names are looked up under this base, so one saved picture can serve both ids.
        ui::SetResourceBase(dir.path());
        ui::RegisterResource(ui::ResourceKind::Bitmap, 8008, "btn.png");
        ui::RegisterResource(ui::ResourceKind::Bitmap, 8006, "btn.png");
    }
    // The base refers to this test's temporary directory, so it is reset before the fixture
    // removes that directory.
    void TearDown() override { ui::SetResourceBase({}); }

    // The payout page's columns: row number, name, status, buttons.
    void Columns() { ColumnsOf(list); }
    // Takes the list as a parameter so that tests creating their own lists get the same columns as
    // the fixture's.
    static void ColumnsOf(CUICListCtrl& l) {
        l.SetHeaderHeight(45);
        l.SetRowHeight(25);
        l.SetColors(8008, 8008, 8006);
        l.SetRowCondition("Status", "0", 0);
        l.AddColumn("Name", "收款人", 120, kListText, true, true);
        l.AddColumn("Status", "状态", 80, kListText, true, false);
        // Declared but not shown: it takes no list column until SetVisibleColumns names its key.
        l.AddColumn("Hidden", "隐藏", 80, kListText, false, false);
        l.AddColumn("Ops", "操作", 200, kListButtons, true, false);
        // Maps a stored code to the text shown: the row keeps "0" while its cell reads 未付款.
        l.AddValueText("Status", "0", "未付款");
        l.AddValueText("Status", "1", "已受理");
    }
    void Row(const std::string& name, const std::string& status, const std::string& ops = "编辑/汇款/删除") {
        // GetRowCount leaves the placeholder out, so the first real row is numbered 1 even though
        // the empty list already shows an item.
        list.SetPendingValue("ORDERXH", std::to_string(list.GetRowCount() + 1));
        list.SetPendingValue("Name", name);
        list.SetPendingValue("Status", status);
        list.SetPendingValue("Ops", ops);
        list.AddRow(0, true);
    }
};

}  // namespace

TEST_F(PagedList, PlaceholderStandsInForAnEmptyList) {
    Columns();
    list.ApplyColumns();
    EXPECT_EQ(list.GetRowCount(), 0);
    // The placeholder has tag -1 and counts as a list item but not as a row, hence one item and no
    // rows.
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetRowTag(0), -1);
    EXPECT_EQ(list.GetListColumnCount(), 4);  // the hidden column has no list column
    // A row with tag -1 never removes it; a real row does.
    list.AddRow(-1, true);
    EXPECT_EQ(list.ShownRows().size(), 2u);
    list.DeleteAllRows();
    Row("张三", "0");
    EXPECT_EQ(list.GetRowCount(), 1);
    EXPECT_EQ(list.GetRowTag(0), 0);
    // Deleting the only row brings the placeholder back.
    EXPECT_EQ(list.DeleteRow(0), 1);
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(list.GetRowTag(0), -1);
    // The header sets the rows below its height.
    ui::Rect rc;
    ASSERT_TRUE(list.GetCellRect(0, 1, LVIR_BOUNDS, rc));
    EXPECT_EQ(rc.top, 45);
}

TEST_F(PagedList, PendingCellsFollowTheColumnsAndTheDisplayMap) {
    Columns();
    list.ApplyColumns();
    list.SetPendingValue("Name", "李四");
    list.SetPendingValue("Name", "王五");  // replaces the pending value
    list.SetPendingValue("Nowhere", "x");  // no column: dropped
    list.SetPendingValue("Status", "1");
    list.AddRow(0, true);
    ASSERT_EQ(list.GetRowCount(), 1);
    // AddRow uses up the queued cells, so nothing is carried over into the next row.
    EXPECT_TRUE(list.PendingCells().empty());
    EXPECT_EQ(list.GetItemValue(0, "Name"), "王五");
    EXPECT_EQ(list.GetItemValue(0, "Nowhere"), "");
    // Name was queued twice and Nowhere has no column, which leaves the cells for Name and Status.
    EXPECT_EQ(list.ShownRows()[0].cells.size(), 2u);
    EXPECT_EQ(list.GetItemText(0, 2), "已受理");  // the stored code is shown mapped
    EXPECT_EQ(list.GetItemText(0, 3), "");        // no pending cell: empty

    // The stored value and the text shown are given separately, so this text does not have to be
    // in the map.
    EXPECT_TRUE(list.SetItemValue(0, "Status", "0", "处理中"));
    EXPECT_EQ(list.GetItemValue(0, "Status"), "0");
    EXPECT_EQ(list.GetItemText(0, 2), "处理中");  // unmapped text
    // Rebuilding the columns fills the cells from the stored values again, so the text set by hand
    // gives way to the mapped one. The row number column stays although it is not named.
    list.SetVisibleColumns({"Status", "Hidden"});
    EXPECT_EQ(list.GetListColumnCount(), 3);  // ORDERXH, Status, Hidden
    EXPECT_EQ(list.GetItemText(0, 1), "未付款");  // mapped again
    list.SetVisibleColumns({"none"});
    EXPECT_EQ(list.GetListColumnCount(), 1);
    EXPECT_EQ(list.GetVisibleColumnKey(0), "ORDERXH");
    // An index past the last column gives the string "NULL" rather than an empty one.
    EXPECT_EQ(list.GetVisibleColumnKey(5), "NULL");
}

// Builds two lists with the same columns, one through SetPendingValue and AddRow and one through a
// single AddRows call, then compares their counts, stored cells and texts. The one-by-one list is
// the reference, so a change to either path that the other does not share fails here.
TEST_F(PagedList, RowsAddedAtOnceAreTheRowsAddedOneByOne) {
    // Cells in any order, one row with a cell of no column and one without a status.
    const std::vector<std::vector<ListCell>> rows = {
        {{"Status", "1"}, {"Name", "甲"}, {"ORDERXH", "1"}, {"Ops", "编辑"}},
        {{"ORDERXH", "2"}, {"Name", "乙乙乙乙乙乙乙乙乙乙"}, {"Nowhere", "x"}, {"Status", "0"}},
        {{"ORDERXH", "3"}, {"Name", "丙"}},
    };
    // The columns as they are, and with a second column of one key (its cell is
    // shown twice, so it cannot move into the row).
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice);
        CUICListCtrl one, batch;
        ASSERT_TRUE(one.Create(&page, {10, 10, 610, 390}, 8007));
        ASSERT_TRUE(batch.Create(&page, {10, 10, 610, 390}, 8009));
        for (CUICListCtrl* l : {&one, &batch}) {
            ColumnsOf(*l);
            if (twice) l->AddColumn("Name", "又名", 80, kListText, true, false);
            l->ApplyColumns();
        }
        for (const auto& cells : rows) {
            for (const ListCell& c : cells) one.SetPendingValue(c.key, c.value);
            one.AddRow(0, true);
        }
        batch.AddRows(rows, 0, true);  // the placeholder goes as with the first AddRow
        ASSERT_EQ(batch.GetRowCount(), 3);
        ASSERT_EQ(batch.GetItemCount(), one.GetItemCount());
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(batch.GetRowTag(r), 0);
            EXPECT_EQ(batch.ShownRows()[r].cells.size(), one.ShownRows()[r].cells.size()) << r;
            EXPECT_EQ(batch.AllRows()[r].cells.size(), one.AllRows()[r].cells.size()) << r;
            for (int c = 0; c < batch.GetListColumnCount(); ++c)
                EXPECT_EQ(batch.GetItemText(r, c), one.GetItemText(r, c)) << r << "," << c;
            // Stored values are compared by key as well as by text, since a mapped text does not
            // show which code is behind it. Nowhere must read the same in both lists too.
            for (const char* key : {"ORDERXH", "Name", "Status", "Ops", "Nowhere"})
                EXPECT_EQ(batch.GetItemValue(r, key), one.GetItemValue(r, key)) << r << "," << key;
        }
        EXPECT_EQ(batch.GetItemText(0, 2), "已受理");
        EXPECT_EQ(batch.GetItemText(1, 1), "乙乙乙乙乙乙乙乙乙乙");
        if (twice) {
            // The columns are ORDERXH, Name, Status, Ops and the second Name, so the repeated key
            // appears again at index 4.
            EXPECT_EQ(batch.GetItemText(1, 4), "乙乙乙乙乙乙乙乙乙乙");
        }
    }
}

TEST_F(PagedList, PageTextCountsDeletedRows) {
    Columns();
    list.ApplyColumns();
    Row("a", "0");
    Row("b", "0");
    Row("c", "1");
    EXPECT_EQ(list.DeleteRow(1), 1);
    EXPECT_EQ(list.GetRowCount(), 2);
    // Three rows were added and one deleted: GetRowCount says 2, but the page text still reports 3
    // records.
    EXPECT_EQ(list.GetPageText(), "第 1 页  共 1 页 | 共 3 条");
}

TEST_F(PagedList, ButtonCellsAreHitInOrderIncludingEmptyCaptions) {
    Columns();
    list.ApplyColumns();
    Row("a", "0", "编辑/汇款/删除");
    Row("b", "0", "编辑//删除/");
    // An empty caption in the middle keeps its place as a button, while the slash at the end does
    // not add a fourth.
    EXPECT_EQ(SplitButtonText("编辑//删除/"), (std::vector<std::string>{"编辑", "", "删除"}));
    ui::Rect cell;
    ASSERT_TRUE(list.GetCellRect(0, 3, LVIR_BOUNDS, cell));
    const int y = cell.top + cell.Height() / 2;
    // Walk across the cell and collect the button numbers in order of x.
    auto hits = [&](int row) {
        // Rows are equally high, so the cell of any row is the one measured in row 0 moved down by
        // whole row heights.
        const int y = cell.top + row * list.GetRowHeight() + cell.Height() / 2;
        std::vector<int> seen;
        for (int x = cell.left; x < cell.right; ++x) {
            const int n = list.HitTestButton(row, 3, x, y);
            // HitTestButton counts buttons from 1 and gives 0 between them. Gaps and repeats are
            // skipped, so {1, 2, 3} means that each button was met once, from left to right; going
            // back to one would show as an extra entry.
            if (n && (seen.empty() || seen.back() != n)) seen.push_back(n);
        }
        return seen;
    };
    EXPECT_EQ(hits(0), (std::vector<int>{1, 2, 3}));
    // The button without a caption still takes up room and answers as number 2, so the third keeps
    // its number.
    EXPECT_EQ(hits(1), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.HitTestButton(0, 3, cell.left + 1, y), 0);  // left of the first button
    EXPECT_EQ(list.HitTestButton(0, 3, cell.left + 3, cell.top + 1), 0);  // above it
    EXPECT_EQ(list.HitTestButton(0, 1, cell.left + 5, y), 0);  // a text column
}

TEST_F(PagedList, CheckAllTicksEveryRowAndTellsTheNotifyWindow) {
    Columns();
    list.ApplyColumns();
    list.EnableCheckColumn(true, kListCheck);
    list.SetNotifyWnd(page.GetSafeHwnd());
    EXPECT_TRUE(list.Header().IsCheckBoxShown());
    ui::PumpMessagesFor(20ms);
    // The rectangle is in the header's own coordinates, so the click goes to the header window and
    // not to the list.
    const ui::Rect box = list.Header().CheckBoxRect();
    ui::testing::Click(list.Header().GetSafeHwnd(), {box.left + 4, box.top + 4});
    ui::PumpMessagesFor(20ms);
    EXPECT_TRUE(list.Header().GetCheckAll());
    EXPECT_TRUE(list.ShownRows()[0].ticked);  // the placeholder's flag too
    // Ticking everything marks the placeholder as well, but does not make it count as a row.
    EXPECT_EQ(list.GetRowCount(), 0);
    ASSERT_FALSE(page.got.empty());
    EXPECT_EQ(page.got.back().id, WM_LIST_CHECKALL);
    EXPECT_EQ(page.got.back().wParam, 1000u);
    // lParam carries the new state of the box: 1 after this click has ticked it.
    EXPECT_EQ(page.got.back().lParam, 1);

    // Without a notify window the box still works, and nothing is posted.
    page.got.clear();
    list.SetNotifyWnd(0);
    ui::testing::Click(list.Header().GetSafeHwnd(), {box.left + 4, box.top + 4});
    ui::PumpMessagesFor(20ms);
    EXPECT_FALSE(list.Header().GetCheckAll());
    // Looks at message ids rather than expecting an empty list, because WM_NOTIFY messages are
    // recorded in the same place.
    for (const auto& m : page.got) EXPECT_NE(m.id, WM_LIST_CHECKALL);
    // A hidden box does nothing.
    list.Header().ShowCheckBox(false);
    ui::testing::Click(list.Header().GetSafeHwnd(), {box.left + 4, box.top + 4});
    ui::PumpMessagesFor(20ms);
    // The box was unticked before it was hidden, so a click that still reached it would turn this
    // true.
    EXPECT_FALSE(list.Header().GetCheckAll());

    Row("a", "0");
    Row("b", "0");
    list.SetAllChecks(true);
    EXPECT_TRUE(list.GetCheck(0) && list.GetCheck(1));
    list.DeleteAllRows();
    // Emptying the list also unticks the header box, so rows added later do not start under a
    // ticked one.
    EXPECT_FALSE(list.Header().GetCheckAll());
}

TEST_F(PagedList, CheckAndRadioCellsFlipOnTheirBox) {
    list.AddColumn("Name", "名称", 120, kListText, true, false);
    list.ApplyColumns();
    list.EnableCheckColumn(true, kListRadio);
    EXPECT_FALSE(list.Header().IsCheckBoxShown());  // radio mode has no check-all
    for (const char* n : {"a", "b", "c"}) {
        list.SetPendingValue("Name", n);
        list.AddRow(0, true);
    }
    ui::PumpMessagesFor(20ms);
    // Clicks 10 pixels from the list's left edge, on the box in column 0, halfway down the row.
    // ASSERT_TRUE leaves only the lambda, so a failed lookup is reported but the test goes on.
    auto clickBox = [&](int row) {
        ui::Rect cell;
        ASSERT_TRUE(list.GetCellRect(row, 0, LVIR_BOUNDS, cell));
        ui::testing::Click(list.GetSafeHwnd(), {10, cell.top + cell.Height() / 2});
        ui::PumpMessagesFor(10ms);
    };
    clickBox(1);
    clickBox(2);
    // In radio mode ticking row 2 releases row 1; in check mode both would stay ticked.
    EXPECT_FALSE(list.GetCheck(1));
    EXPECT_TRUE(list.GetCheck(2));
    // Clicks on the page reach the list's owner as NM_CLICK.
    ASSERT_FALSE(page.got.empty());
    EXPECT_EQ(page.got.back().lParam, NM_CLICK);
}

TEST_F(PagedList, DoubleClickOpensTheReadOnlyEditorOnTextCellsOnly) {
    Columns();
    list.EnableCellEdit(true);
    list.ApplyColumns();
    Row("赵六", "0");
    ui::PumpMessagesFor(20ms);
    ui::Rect ops, name;
    ASSERT_TRUE(list.GetCellRect(0, 3, LVIR_BOUNDS, ops));
    ASSERT_TRUE(list.GetCellRect(0, 1, LVIR_BOUNDS, name));
    ui::testing::DoubleClick(list.GetSafeHwnd(), {ops.right - 3, ops.top + 3});
    ui::PumpMessagesFor(10ms);
    // The editor is a shared object whose window comes and goes, so both are checked. HasInstance
    // comes first, so GetInstance is called only when there is an editor.
    EXPECT_FALSE(CInPlaceEdit::HasInstance() && CInPlaceEdit::GetInstance()->IsWindow());
    ui::testing::DoubleClick(list.GetSafeHwnd(), {name.left + 5, name.top + 5});
    ui::PumpMessagesFor(10ms);
    ASSERT_TRUE(CInPlaceEdit::HasInstance());
    CInPlaceEdit* editor = CInPlaceEdit::GetInstance();
    ASSERT_TRUE(editor->IsWindow());
    EXPECT_EQ(editor->GetWindowText(), "赵六");
    EXPECT_TRUE(editor->IsReadOnly());
    // Escape reports the initial text and closes the editor.
    ui::testing::PressKey(editor->GetSafeHwnd(), 0x1B);
    ui::PumpMessagesFor(30ms);
    EXPECT_EQ(list.GetLastEditText(), "赵六");
    // Closing removes the window but not the object, which is why the pointer can still be asked.
    EXPECT_FALSE(editor->IsWindow());
    // Destroys the shared editor so that the next test starts without one; the pointer above is no
    // longer valid after this.
    CInPlaceEdit::DestroyInstance();
}

TEST_F(PagedList, RowsAreStripedWithGridLines) {
    Columns();
    list.ApplyColumns();
    Row("a", "0");
    Row("b", "1");
    ui::PumpMessagesFor(30ms);
    const ui::Image img = list.PrintClient();
    ui::Rect r0, r1;
    ASSERT_TRUE(list.GetCellRect(0, 1, LVIR_BOUNDS, r0));
    ASSERT_TRUE(list.GetCellRect(1, 1, LVIR_BOUNDS, r1));
    // The samples are taken near the right edge and 3 pixels down, away from short left-aligned
    // text, so they hit the row's background: white for row 0, tinted for row 1.
    EXPECT_EQ(img.GetPixel(r0.right - 4, r0.top + 3), ui::Rgb(255, 255, 255));
    EXPECT_EQ(img.GetPixel(r1.right - 4, r1.top + 3), ui::Rgb(230, 251, 252));
    // The bottom of the rectangle is the first line below the row's cell, where the grid line
    // runs.
    EXPECT_EQ(img.GetPixel(r1.right - 4, r1.bottom), ui::Rgb(72, 198, 238));
}

// Each row's column lines and the empty grid below the rows, whether the rows
// end within the view or run past it, a row selected or not.
TEST_F(PagedList, TheGridShowsOverEveryRowShownAndTheEmptyPart) {
    const struct {
        int rows;
        bool selectLast;  // End: the last row selected and brought into view
    } cases[] = {{3, true}, {3, false}, {100, true}, {100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        CUICListCtrl l;
        ASSERT_TRUE(l.Create(&page, {10, 10, 610, 390}, 8007));
        ColumnsOf(l);
        // Turned off while up to 100 rows are added; the picture is taken after the messages have
        // been pumped.
        l.SetRedrawOnInsert(false);
        l.ApplyColumns();
        for (int i = 0; i < c.rows; ++i) {
            l.SetPendingValue("Name", "r" + std::to_string(i));
            l.SetPendingValue("Status", "0");
            l.AddRow(0, true);
        }
        if (c.selectLast) l.SendMessage(ui::WM_KEYDOWN, 0x23, 0);
        ui::PumpMessagesFor(30ms);
        const ui::Image img = l.PrintClient();
        const ui::ColorRef grid = ui::Rgb(72, 198, 238);
        // The rows in view end at the last row or at the bottom of the view, whichever comes
        // first. With 3 rows it is the row count, with 100 the view.
        const int top = l.GetTopIndex(), end = std::min(c.rows, top + l.GetVisibleRowCount());
        for (int row = top; row < end; ++row)
            for (int column = 1; column < 4; ++column) {
                ui::Rect cell;
                ASSERT_TRUE(l.GetCellRect(row, column, LVIR_BOUNDS, cell));
                // The left edge of each shown column after the row number carries the vertical
                // line; 3 pixels down keeps the sample off the horizontal one.
                EXPECT_EQ(img.GetPixel(cell.left, cell.top + 3), grid) << row << " " << column;
            }
        ui::Rect lastCell;
        ASSERT_TRUE(l.GetCellRect(end - 1, 1, LVIR_BOUNDS, lastCell));
        // One more row height of 25 below the last row. With a header of 45 and three rows, the
        // rows end at 120 and the line is looked for at 145. When the rows fill the view this
        // point falls outside the client area and the check is skipped.
        const int below = lastCell.bottom + 25;
        if (below < l.GetClientRect().bottom) {
            EXPECT_EQ(img.GetPixel(lastCell.left + 10, below), grid);
        }
    }
}

TEST_F(PagedList, LongListsScrollByBarAndKeys) {
    Columns();
    list.SetRedrawOnInsert(false);
    list.ApplyColumns();
    for (int i = 0; i < 100; ++i) Row("r" + std::to_string(i), "0");
    ui::PumpMessagesFor(30ms);
    // Scrolling is tested against the number of rows that fit rather than a fixed one. The two
    // assertions make sure that there is something to scroll and that a page is longer than a few
    // rows.
    const int page = list.GetVisibleRowCount();
    ASSERT_GT(page, 5);
    ASSERT_LT(page, 100);
    list.SetTopIndex(1000);
    EXPECT_EQ(list.GetTopIndex(), 100 - page);  // the last page fills the view
    list.SetTopIndex(0);
    // The wheel distance sits in the high word as a signed 16-bit number, so it goes through
    // int16_t and uint16_t to keep its sign bits out of the rest. -240 is two notches of 120, and
    // three rows for each give top index 6.
    list.SendMessage(0x020A, ui::MakeWParam(0, unsigned(std::uint16_t(std::int16_t(-240)))), 0);
    EXPECT_EQ(list.GetTopIndex(), 6);  // two notches towards the user
    list.SetTopIndex(0);
    // A press on the bar below its thumb moves one page on.
    ui::Window* bar = list.ChildWindowFromPoint({list.GetClientRect().right - 4, list.GetClientRect().bottom - 4});
    ASSERT_NE(bar, nullptr);
    ui::testing::Click(bar->GetSafeHwnd(), {4, bar->GetClientRect().bottom - 2});
    ui::PumpMessagesFor(10ms);
    EXPECT_EQ(list.GetTopIndex(), page);
    // End selects the last row and brings it into view; the rows drawn follow.
    list.SendMessage(ui::WM_KEYDOWN, 0x23, 0);
    EXPECT_EQ(list.GetSelectedItem(), 99);
    EXPECT_EQ(list.GetTopIndex(), 100 - page);
    // The point is 3 pixels below the 45-pixel header, inside the first row in view. After
    // scrolling that is item 100 - page, not item 0, so hit testing has to add the top index.
    const auto [item, column] = list.HitTestCell({60, 45 + 3});
    EXPECT_EQ(item, 100 - page);
    EXPECT_EQ(column, 1);
}

TEST_F(PagedList, HeaderTitlesAreCutAtTwentyEightCharacters) {
    list.AddColumn("Long", std::string(40, 'x'), 60, kListText, true, false);
    list.AddColumn("Cn", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十", 60, kListText, true, false);
    list.ApplyColumns();
    EXPECT_EQ(list.Header().GetItemText(0), std::string(28, 'x'));
    // The title has 30 characters and loses two. The limit counts characters, not bytes: these
    // take three bytes each in UTF-8, so cutting at 28 bytes would leave nine of them and part of
    // a tenth.
    EXPECT_EQ(list.Header().GetItemText(1), "一二三四五六七八九十一二三四五六七八九十一二三四五六七八");
    EXPECT_EQ(list.Header().Alignments(), "00");
}

TEST_F(PagedList, StoredValuesAndDisabledFirstButtons) {
    // One opaque green pixel in ARGB order; drawn at any size it gives the same colour, so a
    // single sample can recognise the disabled button.
    const std::uint32_t green = 0xFF00C000;
    ui::Image::FromArgb(1, 1, &green).SavePng(dir.path() / "off.png");
    ui::RegisterResource(ui::ResourceKind::Bitmap, 8010, "off.png");
    Columns();
    list.LoadOpButtonImages(8008, 8008, 8010);
    list.SetRowCondition("", "", 0);
    list.ApplyColumns();
    Row("a", "0", "收款处理/交易凭证");
    Row("b", "0", "收款处理/交易凭证");
    // Changes the stored value alone. SetItemValue, by contrast, replaces the stored value and the
    // text together.
    list.SetStoredValue(1, "Status", "1");
    EXPECT_EQ(list.GetItemValue(1, "Status"), "1");
    EXPECT_EQ(list.GetItemText(1, 2), "未付款") << "the text shown stays";

    list.DisableRowButton(1);
    EXPECT_TRUE(list.IsRowButtonDisabled(1));
    EXPECT_FALSE(list.IsRowButtonDisabled(0));
    ui::PumpMessages();
    ui::Rect cell;
    ASSERT_TRUE(list.GetCellRect(1, 3, LVIR_BOUNDS, cell));
    const ui::Image shot = ui::testing::Render(list.GetSafeHwnd());
    const int y = cell.top + cell.Height() / 2;
    // 7 pixels in from the cell's left edge and halfway down lies within the first button. The
    // same point one row height up belongs to row 0, whose button must not have changed.
    EXPECT_EQ(shot.GetPixel(cell.left + 7, y), ui::Rgb(0, 0xC0, 0)) << "the first button disabled";
    EXPECT_NE(shot.GetPixel(cell.left + 7, y - list.GetRowHeight()), ui::Rgb(0, 0xC0, 0)) << "row 0 as it was";
    list.ClearRowButtons();
    EXPECT_FALSE(list.IsRowButtonDisabled(1));
}
