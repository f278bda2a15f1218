#include <gtest/gtest.h>

#include "base/url_opener.h"
#include "date_dlg.h"
#include "fund_ui_fixture.h"
#include "platform/ui/testing.h"

using namespace fundui;

namespace {

struct FundSummaryUi : FundUi {
    std::vector<std::string> opened;
    FundSummaryUi() {
        SetUrlOpener([this](const std::string& a) { return opened.push_back(a), true; });
    }
    ~FundSummaryUi() override { SetUrlOpener({}); }
    std::string Day(int back) const {
        return CalendarDate::FromDayNumber(fund::TodayDate().DayNumber() - back).Text();
    }
    // Waits for the reports asked so far and shows what they left.
    void Settle() {
        Entry().JoinSummaries();
        ui::PumpMessages();
    }
    void Click(ui::Window& w) {
        ui::testing::Click(w.GetSafeHwnd(), {5, 5});
        ui::PumpMessages();
    }
};

TEST_F(FundSummaryUi, StartUpShowsTodayWithOnlyCashTickedAndTheWeekOnTheDayButtons) {
    Open();
    ASSERT_EQ(Count("5001"), 1u);
    const Json::Value sent = LastRequest("5001");
    EXPECT_EQ(sent["BeginDate"], Day(0));
    EXPECT_EQ(sent["EndDate"], Day(0));
    const char* amounts[] = {"10.00", "20.00", "30.00", "40.00", "50.00", "60.00"};
    for (int k = 0; k < fund::kSummaryKinds; ++k) {
        EXPECT_EQ(Entry().AmountText(k), amounts[k]) << k;
        EXPECT_EQ(Entry().CountText(k), std::to_string(k + 1)) << k;
        EXPECT_EQ(Entry().Tick(k).IsTicked(), k == 0) << k;
    }
    EXPECT_FALSE(Entry().TickAll().IsTicked());
    EXPECT_EQ(Entry().TotalText(), "合计总金额：￥10.00");
    EXPECT_TRUE(main->IsWindowEnabled());
    for (int i = 0; i < 7; ++i) {
        const std::string d = Day(6 - i);
        EXPECT_EQ(Entry().DayButton(i).GetCaption(), d.substr(5)) << i;
        EXPECT_EQ(Entry().DayButton(i).m_strFunctionCode, d) << i;
        EXPECT_EQ(Entry().DayButton(i).IsSelected(), i == 6) << i;
    }
    EXPECT_FALSE(Entry().RangeLabel().IsWindowVisible());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(FundSummaryUi, TicksAddUpTheirAmountsAndUnticksTakeThemOut) {
    Open();
    Click(Entry().Tick(0));  // cash out: nothing left
    EXPECT_FALSE(Entry().Tick(0).IsTicked());
    EXPECT_EQ(Entry().TotalText(), "合计总金额：￥0.00");
    Click(Entry().TickAll());
    for (int k = 0; k < fund::kSummaryKinds; ++k) EXPECT_TRUE(Entry().Tick(k).IsTicked()) << k;
    EXPECT_EQ(Entry().TotalText(), "合计总金额：￥210.00");
    Click(Entry().Tick(2));  // one out: the all-box goes too
    EXPECT_FALSE(Entry().TickAll().IsTicked());
    EXPECT_EQ(Entry().TotalText(), "合计总金额：￥180.00");
    Click(Entry().Tick(2));
    EXPECT_EQ(Entry().TotalText(), "合计总金额：￥210.00");
    Click(Entry().TickAll());  // ticked again by the click, then off
    Click(Entry().TickAll());
    EXPECT_EQ(Entry().TotalText(), "合计总金额：￥0.00");
    // A day's report: only cash ticked again.
    Entry().OnDayButton(3);
    Settle();
    EXPECT_EQ(LastRequest("5001")["BeginDate"], Day(3));
    EXPECT_EQ(LastRequest("5001")["EndDate"], Day(3));
    EXPECT_TRUE(Entry().Tick(0).IsTicked());
    EXPECT_FALSE(Entry().Tick(1).IsTicked());
    EXPECT_EQ(Entry().TotalText(), "合计总金额：￥10.00");
    EXPECT_TRUE(Entry().DayButton(3).IsSelected());
    EXPECT_FALSE(Entry().DayButton(6).IsSelected());
}

TEST_F(FundSummaryUi, RepliesFillTheRowsByTheirRules) {
    Open();
    struct Case {
        const char* what;
        void (*knob)(sim::FundQueries::Knobs&);
        const char* cash;
        const char* card;
        const char* total;
        const char* box;
    } cases[] = {
        {"two 银行卡: the first", [](sim::FundQueries::Knobs& k) { k.twoBankCards = true; }, "10.00", "20.00",
         "10.00", nullptr},
        {"two 现金: the last", [](sim::FundQueries::Knobs& k) { k.twoCash = true; }, "1.50", "20.00", "1.50", nullptr},
        {"Val1 0", [](sim::FundQueries::Knobs& k) { k.zeroAmounts = true; }, "0.00", "0.00", "0.00", nullptr},
        {"no DataList", [](sim::FundQueries::Knobs& k) { k.noDataList = true; }, "0.00", "0.00", "0.00", nullptr},
        {"refused", [](sim::FundQueries::Knobs& k) { k.refuseSummary = true; }, "0.00", "0.00", "0.00",
         "报表查询失败，报表服务暂不可用"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lists.knobs() = {};
        c.knob(lists.knobs());
        boxes.texts.clear();
        Entry().OnDayButton(5);
        Settle();
        EXPECT_EQ(Entry().AmountText(0), c.cash);
        EXPECT_EQ(Entry().AmountText(1), c.card);
        EXPECT_EQ(Entry().TotalText(), std::string("合计总金额：￥") + c.total);
        EXPECT_EQ(boxes.texts.size(), c.box ? 1u : 0u);
        if (c.box && !boxes.texts.empty()) {
            EXPECT_EQ(boxes.texts[0], c.box);
        }
        EXPECT_TRUE(main->IsWindowEnabled());
    }
}

TEST_F(FundUi, AStartUpReportThatFailsSaysNothing) {
    lists.knobs().refuseSummary = true;
    Open();
    EXPECT_EQ(Count("5001"), 1u);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(Entry().AmountText(0), "0.00");
    EXPECT_TRUE(main->IsWindowEnabled());
}

TEST_F(FundSummaryUi, AnOlderReportFinishingLastIsDropped) {
    Open();
    lists.knobs().slowBegin = Day(2);
    Entry().ApplyRange(0, Day(2), Day(0));  // three days, answered late
    Entry().OnDayButton(6);                 // today, answered at once
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return Entry().AmountText(0) == "10.00"; }, 10s));
    Settle();
    EXPECT_EQ(Count("5001"), 3u);
    EXPECT_EQ(Entry().AmountText(0), "10.00");  // not the range's 30.00
    EXPECT_EQ(Entry().summaryBegin(), Day(0));
    EXPECT_TRUE(main->IsWindowEnabled());
}

TEST_F(FundSummaryUi, AChosenRangeIsShownAndHidesTheDayButtonsForGood) {
    Open();
    // The picker, answered with its opening range (preset 1: 7 days back).
    Entry().ApplyRange(1, Day(9), Day(8));
    Settle();
    {
        bool answered = false;
        OnUiEvery answer([&] {
            if (answered) return;
            if (const ui::Hwnd picker = CardDialog()) {
                answered = true;
                ui::PostMessage(picker, ui::WM_COMMAND, CSelectdatedlg::kOk);
            }
        });
        Entry().OnSelectRange();
        EXPECT_TRUE(answered);
    }
    Settle();
    const Json::Value sent = LastRequest("5001");
    EXPECT_EQ(sent["BeginDate"], Day(7));
    EXPECT_EQ(sent["EndDate"], Day(0));
    EXPECT_EQ(Entry().RangeLabel().GetWindowText(), "时间：" + Day(7) + " 至 " + Day(0));
    EXPECT_TRUE(Entry().RangeLabel().IsWindowVisible());
    EXPECT_EQ(Entry().AmountText(0), "80.00");
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(Entry().DayButton(i).IsWindowVisible()) << i;
    main->ResetPages();
    main->Tabs().SelectTab(1, 0, 1);
    main->Tabs().SelectTab(0, 0, 1);
    ui::PumpMessages();
    EXPECT_FALSE(Entry().DayButton(6).IsWindowVisible());
    EXPECT_TRUE(Entry().RangeLabel().IsWindowVisible());
}

TEST_F(FundSummaryUi, DetailedReportOpensTheSignOnAddressOrNothing) {
    const std::string base = "http://forms.example/";
    const struct {
        std::string base, user;
        const char* want;
    } cases[] = {
        {base, "a b&c",
         "http://forms.example/mobile/payment.do?method=pcLogin&username=a%20b%26c&address=http://forms.example/"
         "merch/report.do?operate=reportTime3~showFlag=2"},
        {"http://f/" + std::string(91, 'p'), "u", nullptr},  // 100 characters
        {base, std::string(2000, 'u'), nullptr},             // past 2047
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base.size());
        opened.clear();
        dir.write("config.xml", "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><formslogin>" + c.base +
                                    "</formslogin></Info>");
        ctx.m_strUserId = c.user;
        Entry().SendMessage(ui::WM_COMMAND, CFundsweepskfkdlg::kReport, 0);
        if (c.want) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], c.want);
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
    EXPECT_NE(Log().find("未打开"), std::string::npos);
}

}  // namespace
