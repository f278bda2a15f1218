#include <gtest/gtest.h>

#include "fund_ui_fixture.h"
#include "platform/ui/testing.h"

using namespace fundui;

namespace {

struct FundQueryUi : FundUi {
    FundQueryUi() { lists.seed(20, sim::FundQueries::today()); }
    CFundsweepskfkcxdlg& Page() { return *main->Query(); }
    void OpenQuery() {
        Open();
        main->Tabs().SelectTab(1, 0, 1);
        ui::PumpMessages();
    }
    std::string LastCurPage() const { return LastRequest("7016")["TransData"]["CurPage"].asString(); }
    // The text a cell shows, by column key.
    std::string Shown(int row, const std::string& key) {
        CUICListCtrl& l = Page().List();
        for (int c = 0; c < l.GetListColumnCount(); ++c)
            if (l.GetVisibleColumnKey(c) == key) return l.GetItemText(row, c);
        return "?";
    }
};

TEST_F(FundQueryUi, AQueryFillsThePageAndThePagerAsksOnlyWhatItShould) {
    OpenQuery();
    Page().OnQuery();
    ASSERT_EQ(Count("7016"), 1u);
    EXPECT_EQ(LastCurPage(), "1");
    EXPECT_TRUE(main->IsWindowEnabled());
    CUICListCtrl& l = Page().List();
    ASSERT_EQ(l.GetRowCount(), 15);
    EXPECT_EQ(l.GetItemValue(0, "ORDERXH"), "1");
    EXPECT_EQ(Shown(0, "Prcode"), "已结算");
    EXPECT_EQ(Shown(2, "Prcode"), "已划付");
    EXPECT_EQ(Shown(3, "Prcode"), "未划付");
    EXPECT_EQ(Shown(0, "AccType"), "银行卡");
    EXPECT_EQ(Shown(0, "operator"), "cashier 10000001");
    EXPECT_EQ(Shown(0, "OPBUTTON"), "明细");
    EXPECT_EQ(Page().PageLabel().GetWindowText(), "第 1 页 共 2 页 |每页 15 条 共 20 条");
    double sum = 0;
    for (int k = 1; k <= 15; ++k) sum += 10 + k + k / 100.0;
    char want[32];
    std::snprintf(want, sizeof want, "￥%.2f", sum);
    EXPECT_EQ(Page().SumText(), want);

    // Each button in turn: the requests it adds and the page asked for.
    const struct {
        int button;
        const char* box;
        std::size_t asks;
        const char* page;
    } steps[] = {
        {CFundsweepbasedlg::kPrev, "", 0, "1"},  // page 1: nothing before it
        {CFundsweepbasedlg::kNext, "", 1, "2"},  {CFundsweepbasedlg::kNext, "", 0, "2"},  // the last page
        {CFundsweepbasedlg::kFirst, "", 1, "1"}, {CFundsweepbasedlg::kLast, "", 1, "2"},
        {CFundsweepbasedlg::kGo, "2", 0, "2"},   {CFundsweepbasedlg::kGo, "0", 0, "2"},
        {CFundsweepbasedlg::kGo, "3", 0, "2"},   {CFundsweepbasedlg::kGo, "1", 1, "1"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.button) + " " + s.box);
        const std::size_t before = Count("7016");
        Page().PageBox().SetWindowText(s.box);
        Page().SendMessage(ui::WM_COMMAND, s.button, 0);
        EXPECT_EQ(Count("7016") - before, s.asks);
        EXPECT_EQ(LastCurPage(), s.page);
        EXPECT_EQ(Page().m_nCurPage, std::atoi(s.page));
    }
    Page().PageBox().SetWindowText("");
    Page().SendMessage(ui::WM_COMMAND, CFundsweepbasedlg::kLast, 0);
    EXPECT_EQ(Page().List().GetRowCount(), 5);
    EXPECT_EQ(Page().List().GetItemValue(0, "ORDERXH"), "1");  // counted on this page
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(FundQueryUi, FiltersTodayEmptyRepliesReversedRangesAndRefusals) {
    OpenQuery();
    // Today: the pickers off, their dates sent all the same.
    Page().TodayRadio().SetCheck(ui::BST_CHECKED);
    Page().HistoryRadio().SetCheck(ui::BST_UNCHECKED);
    Page().SendMessage(ui::WM_COMMAND, CFundsweepskfkcxdlg::kToday, 0);
    EXPECT_FALSE(Page().StartPicker().IsWindowEnabled());
    Page().StartPicker().SetTime({2026, 1, 2});
    Page().EndPicker().SetTime({2099, 1, 3});
    Page().OrderNoEdit().SetWindowText("00007");
    Page().OnQuery();
    Json::Value u = LastRequest("7016")["userData"];
    EXPECT_EQ(u["Isduty"], "0");
    EXPECT_EQ(u["OrderNo"], "00007");
    EXPECT_EQ(u["StartTime"], "2026-01-02");
    EXPECT_EQ(u["EndTime"], "2099-01-03");
    ASSERT_EQ(Page().List().GetRowCount(), 1);
    Page().HistoryRadio().SetCheck(ui::BST_CHECKED);
    Page().TodayRadio().SetCheck(ui::BST_UNCHECKED);
    Page().SendMessage(ui::WM_COMMAND, CFundsweepskfkcxdlg::kHistory, 0);
    EXPECT_TRUE(Page().EndPicker().IsWindowEnabled());

    // Nothing found: an empty list, the reply's counts, ￥0.00.
    Page().OrderNoEdit().SetWindowText("999");
    Page().OnQuery();
    EXPECT_EQ(Page().List().ShownRows().size(), 1u);  // the placeholder row only
    EXPECT_EQ(Page().List().GetRowTag(0), -1);
    EXPECT_EQ(Page().PageLabel().GetWindowText(), "第 1 页 共 0 页 |每页 15 条 共 0 条");
    EXPECT_EQ(Page().SumText(), "￥0.00");

    // A reversed range asks nothing.
    const std::size_t before = Count("7016");
    Page().StartPicker().SetTime({2026, 3, 2});
    Page().EndPicker().SetTime({2026, 3, 1});
    Page().OnQuery();
    EXPECT_EQ(Count("7016"), before);
    ASSERT_EQ(boxes.texts.size(), 1u);

    // A refusal: its text, the list empty, the total back at ￥0.00.
    Page().OrderNoEdit().SetWindowText("");
    Page().EndPicker().SetTime({2099, 3, 1});
    Page().OnQuery();
    ASSERT_GT(Page().List().GetRowCount(), 1);
    lists.knobs().refusePage = true;
    Page().SendMessage(ui::WM_COMMAND, CFundsweepbasedlg::kFirst, 0);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[1], "查询失败");
    EXPECT_EQ(Page().List().GetRowTag(0), -1);
    EXPECT_EQ(Page().SumText(), "￥0.00");
    // Enter queries, Esc is taken, other keys are not.
    lists.knobs().refusePage = false;
    EXPECT_EQ(Page().OnKeyDown(Key(13)), 1);
    EXPECT_EQ(Page().OnKeyDown(Key(27)), 1);
    EXPECT_EQ(Page().OnKeyDown(Key(65)), 0);
    EXPECT_GT(Page().List().GetRowCount(), 1);
}

// 查询 held down asks nothing: the query goes at the click, with the form as it
// is then, and a click refused by its dates asks nothing either.
TEST_F(FundQueryUi, APressOfQueryAsksNothingUntilItsClick) {
    OpenQuery();
    const ui::Hwnd button = Page().QueryButton().GetSafeHwnd();
    ui::testing::MouseDown(button, {5, 5});
    ui::PumpMessagesFor(30ms);
    EXPECT_EQ(Count("7016"), 0u);
    Page().OrderNoEdit().SetWindowText("999");
    ui::testing::MouseUp(button, {5, 5});
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return Count("7016") == 1; }, 10s));
    EXPECT_EQ(LastRequest("7016")["userData"]["OrderNo"], "999");

    Page().OrderNoEdit().SetWindowText("");
    Page().StartPicker().SetTime({2026, 3, 2});
    Page().EndPicker().SetTime({2026, 3, 1});
    ui::testing::Click(button, {5, 5});
    ui::PumpMessagesFor(30ms);
    EXPECT_EQ(Count("7016"), 1u);
    EXPECT_EQ(boxes.texts.size(), 1u);
    // The worker the presses woke still takes the next query at once.
    Page().EndPicker().SetTime({2099, 3, 1});
    ui::testing::Click(button, {5, 5});
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return Count("7016") == 2; }, 10s));
    EXPECT_EQ(Page().List().GetRowCount(), 15);
}

TEST_F(FundQueryUi, DetailButtonOpensTheOrderAndAnUnknownActionLeavesAnEmptyList) {
    OpenQuery();
    Page().OnQuery();
    CUICListCtrl& l = Page().List();
    ASSERT_EQ(l.GetRowCount(), 15);
    // A click on the row's 明细 button.
    ui::Rect cell;
    ASSERT_TRUE(l.GetCellRect(1, l.GetListColumnCount() - 1, LVIR_BOUNDS, cell));
    ui::testing::Click(l.GetSafeHwnd(), {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return main->Tabs().GetActivePage(1) == 1; }, 10s));
    EXPECT_EQ(LastRequest("7013")["userData"]["OrderNo"], l.GetItemValue(1, "OrderNo"));
    EXPECT_EQ(main->Detail()->ValueText(13007), l.GetItemValue(1, "OrderNo"));

    // SetAction with a number the server does not know: the query page, empty.
    main->Detail()->OnBack();
    ledger.knobs().noUserData = true;
    main->Action(0, "123");
    ui::PumpMessages();
    EXPECT_EQ(main->Tabs().GetActivePage(1), 0);
    EXPECT_EQ(l.GetRowTag(0), -1);
    EXPECT_EQ(Page().OrderNoText(), "");
    EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
