// The navigation panel's report downloads: each dialog's title, first report
// and date rules, the reports only the panel offers, and the calendar.

#include "report_dlgs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "base/host_context.h"
#include "base/url_opener.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing.h"
#include "testkit/message_boxes.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

// A fixed day keeps the date rules independent of the clock: 2015-07-10 is the last day allowed
// and 2015-07-11 the first one refused.
constexpr CalendarDate kToday{2015, 7, 10};
constexpr const char* kMerch = "898440153990002";

// Stands in for the host and the browser: SetUp points the global context at the member host and
// records addresses in opened, while shown collects message texts. Tests can then compare whole
// addresses and messages without a browser starting.
struct PanelReports : ::testing::Test {
    HostContext host{[] {
        HostContext h;
        h.m_strGuideUrl = "https://portal.example/";
        // Two Chinese characters, a space and a digit exercise the encoding: the prefix expects
        // the GBK bytes %B5%EA%D4%B1, then %20 for the space and a plain 7.
        h.m_strUserId = "店员 7";
        h.m_strFormsLogin = "https://report.example/";
        h.m_strMerchNo = kMerch;
        return h;
    }()};
    std::vector<std::string> opened;
    testkit::MessageBoxes shown;
    // An alias into shown, so shown has to be declared first, and clearing boxes clears the
    // recorder itself.
    std::vector<std::string>& boxes = shown.texts;

    void SetUp() override {
        g_pubdata = &host;
        // The comma expression stores the address and then yields true as the opener's result.
        SetUrlOpener([this](const std::string& a) { return opened.push_back(a), true; });
    }
    // The opener holds this fixture's address and g_pubdata points into it, so both are reset
    // before the fixture goes away.
    void TearDown() override {
        SetUrlOpener(nullptr);
        g_pubdata = nullptr;
    }
    // An unknown code gives null, which is passed on for the test to check. Today's date is set
    // before the window is created, so creation already works with the fixed day. The caller
    // destroys the window.
    std::unique_ptr<CReportFormsDlg> Open(int code) {
        auto dlg = homepanel::MakeReportDialog(code, nullptr);
        if (!dlg) return dlg;
        dlg->SetToday(kToday);
        EXPECT_TRUE(dlg->CreateModeless());
        return dlg;
    }
    // Order counts: PickStart makes the next date the start, and choosing that date moves the
    // dialog on to the end, so the second ChooseDate needs no switch of its own.
    static void Choose(CReportFormsDlg& dlg, CalendarDate s, CalendarDate e) {
        dlg.PickStart();
        dlg.ChooseDate(s);
        dlg.ChooseDate(e);
    }
    // SendMessage returns after the handler has run, so opened and boxes can be checked on the
    // next line.
    static void Ok(CReportFormsDlg& dlg) { dlg.SendMessage(ui::WM_COMMAND, ui::MakeWParam(ui::IDOK, ui::BN_CLICKED), 0); }
    static void Select(CReportFormsDlg& dlg, int list, int index) {
        auto* combo = dynamic_cast<ui::ComboBox*>(dlg.GetDlgItem(list));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(combo, nullptr) << list;
        combo->SetCurSel(index);
        // SetCurSel does not notify the parent, so the selection change a user would cause is sent
        // by hand; without it the dialog's handler would not run.
        dlg.SendMessage(ui::WM_COMMAND, ui::MakeWParam(unsigned(list), ui::CBN_SELCHANGE), 0);
    }
    // The prefix's own "&" stay; the user name is encoded.
    const std::string prefix =
        "https://portal.example/mobile/payment.do?method=pcLogin&username=%B5%EA%D4%B1%207&address="
        "https://report.example/";
};

}  // namespace

// From 2015-06-01, 2015-07-01 is 30 days on and accepted, while 2015-07-02 is 31 and refused. Each
// dialog goes through two refused ranges and then two accepted ones.
TEST_F(PanelReports, EachCodeOpensItsDialogWhoseFirstReportTakesThirtyDaysButNotThirtyOne) {
    const struct {
        int code;
        const char* title;
        std::string first;  // the first report of 2015-06-01 to 2015-07-01, after the prefix
    } cases[] = {
        {11, "收银报表下载",
         std::string("bankCardSummary.do?operate=getBankCardReport~merch_no=") + kMerch +
             "~begin=2015-06-01~end=2015-07-01~card_mer=null~type=1~trans_type=~termNo=~account_type=G"
             "~name=网络收银机银行卡交易明细报表"},
        {20, "收款报表下载",
         "setdayReport.do?operate=getSetday~time1=2015-06-01~time2=2015-07-01~card_mer=null~type=1~trans_type="
         "~termNo=~account_type=G~name=网络收银机银行卡交易明细报表"},
        {21, "付款报表下载", "paymentDetailActionReport.do?operate=getPaymentDetailReport~startDay=2015-06-01"
                             "~endDay=2015-07-01"},
        {49, "邻里坊交易报表下载",
         std::string("merch/report.do?operate=getNBHReport~merch_no=") + kMerch +
             "~begin=2015-06-01~end=2015-07-01~trans_type="},
        {50, "摊易收报表下载", "exhibitionReport.do?operate=getOrdersExhibition~time1=2015-06-01~time2=2015-07-01"},
    };
    // A code without a dialog gives null rather than some default report.
    EXPECT_EQ(homepanel::MakeReportDialog(12, nullptr), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Both records outlive the loop pass, and the exact counts below hold only when each case
        // starts from empty ones.
        opened.clear();
        boxes.clear();
        auto dlg = Open(c.code);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetWindowText(), c.title);
        // The cashier dialog starts with no report chosen and would ask for one before it looks at
        // the dates.
        if (c.code == 11) dynamic_cast<homepanel::CCashierForms&>(*dlg).BankRadio()->SetCheck(ui::BST_CHECKED);
        Choose(*dlg, {2015, 6, 1}, {2015, 7, 2});
        Ok(*dlg);
        // Start and end are the same day, so the span limit cannot be what refuses it; the day
        // lies one past kToday.
        Choose(*dlg, {2015, 7, 11}, {2015, 7, 11});
        Ok(*dlg);
        EXPECT_EQ(boxes, (std::vector<std::string>{"最多只能下载一个月的数据", "开始时间不能超过当天时间"}));
        EXPECT_TRUE(opened.empty());
        Choose(*dlg, {2015, 6, 1}, {2015, 7, 1});
        Ok(*dlg);
        // The shortest range, ending on today itself, has to pass both date rules.
        Choose(*dlg, {2015, 7, 10}, {2015, 7, 10});  // the same day
        Ok(*dlg);
        ASSERT_EQ(opened.size(), 2u);
        EXPECT_EQ(opened[0], prefix + c.first);
        EXPECT_NE(opened[1].find("2015-07-10"), std::string::npos);
        // Still the two messages from the refused ranges: the accepted ones add none.
        EXPECT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(dlg->IsWindow()) << "OK never closes the dialog";
        dlg->DestroyWindow();
    }
}

TEST_F(PanelReports, EveryReportRowReachesTheBrowserWithTildes) {
    using Choice = std::function<void(CReportFormsDlg&)>;
    // The returned function captures id and index by value, because it runs later, when the
    // parameters of this call are gone.
    const auto list = [](int id, int index) -> Choice { return [=](CReportFormsDlg& d) { Select(d, id, index); }; };
    // Takes the accessor as a member pointer, so one helper serves all three radio buttons. The
    // reference cast throws if a row pairs it with a dialog of another type.
    const auto radio = [](ui::Button* (homepanel::CCashierForms::*which)()) -> Choice {
        return [=](CReportFormsDlg& d) {
            (dynamic_cast<homepanel::CCashierForms&>(d).*which)()->SetCheck(ui::BST_CHECKED);
        };
    };
    const std::string m = kMerch;
    // List ids are looked up within the row's own dialog, so 1285 can stand for one list under
    // code 21 and another under 50. For code 20, 6006 selects the report and 1279 the trans_type
    // value.
    const struct {
        int code;
        Choice choose;
        std::string path;
    } cases[] = {
        {11, radio(&homepanel::CCashierForms::BankRadio),
         "bankCardSummary.do?operate=getBankCardReport~merch_no=" + m + "~begin=2015-07-01~end=2015-07-02"
         "~card_mer=null~type=1~trans_type=~termNo=~account_type=G~name=网络收银机银行卡交易明细报表"},
        {11, radio(&homepanel::CCashierForms::WeChatRadio),
         "bankCardSummary.do?operate=getWeiXinBandCardReport~merch_no=" + m + "~begin=2015-07-01~end=2015-07-02~termNo="},
        {11, radio(&homepanel::CCashierForms::CashRadio),
         "cashTrans.do?operate=getCashTransReport~merch_no=" + m + "~begin=2015-07-01~end=2015-07-02"
         "~card_mer=null~type=1~trans_type=N~account_type=C~name=现金收银报表"},
        {20, list(1279, 4),
         "setdayReport.do?operate=getSetday~time1=2015-07-01~time2=2015-07-02~card_mer=null~type=1~trans_type=E"
         "~termNo=~account_type=G~name=网络收银机银行卡交易明细报表"},
        {20, list(6006, 1),
         "transdateReport.do?operate=getTransdate~time1=2015-07-01~time2=2015-07-02~card_mer=null~type=1"
         "~trans_type=~termNo=~account_type=C~name=现金收银报表"},
        {20, list(6006, 2), "merch/report.do?operate=getCutpaymentDetailReport~startDay=2015-07-01~endDay=2015-07-02"},
        {20, list(6006, 3), "bhxReport.do?operate=getBhxReportForR~merch=" + m + "~begin=2015-07-01~end=2015-07-02"},
        {20, list(6006, 4), "setdayReport.do?operate=uTransList~time1=2015-07-01~time2=2015-07-02"},
        {21, list(1285, 0), "paymentDetailActionReport.do?operate=getPaymentDetailReport~startDay=2015-07-01~endDay=2015-07-02"},
        {21, list(1285, 1), "merch/report.do?operate=getSQZDetailReport~startDay=2015-07-01~endDay=2015-07-02"},
        {21, list(1285, 2),
         "fundsCollectionReport.do?operate=getPFundsCollectionReport~type=2~time1=2015-07-01~time2=2015-07-02"
         "~name=刷卡资金归集~account_type=G~trans_type=N"},
        {21, list(1285, 3), "bhxReport.do?operate=getBhxReportForP~merch=" + m + "~begin=2015-07-01~end=2015-07-02"},
        {49, list(6005, 2),
         "merch/report.do?operate=getNBHReport~merch_no=" + m + "~begin=2015-07-01~end=2015-07-02~trans_type=T"},
        {50, list(1285, 0), "exhibitionReport.do?operate=getOrdersExhibition~time1=2015-07-01~time2=2015-07-02"},
        {50, list(1285, 1), "exhibitionReport.do?operate=getCashExhibition~time1=2015-07-01~time2=2015-07-02"},
        {50, list(1285, 2), "exhibitionReport.do?operate=getCardExhibition~time1=2015-07-01~time2=2015-07-02"},
        {50, list(1285, 3), "exhibitionReport.do?operate=getCountExhibition~time1=2015-07-01~time2=2015-07-02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        opened.clear();
        auto dlg = Open(c.code);
        ASSERT_NE(dlg, nullptr);
        c.choose(*dlg);
        Choose(*dlg, {2015, 7, 1}, {2015, 7, 2});
        Ok(*dlg);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], prefix + c.path);
        dlg->DestroyWindow();
    }
    // The messages are not cleared between rows, so this one check covers the whole table.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PanelReports, CollectionReportsGreyTheTypeListWhereTypeAndTerminalDoNotCount) {
    auto dlg = Open(20);
    ASSERT_NE(dlg, nullptr);
    auto& clear = dynamic_cast<homepanel::CClearFormsDlg&>(*dlg);
    ASSERT_EQ(clear.KindCombo()->GetCount(), 5);
    EXPECT_EQ(clear.KindCombo()->GetCurSel(), 0);
    EXPECT_EQ(clear.TypeCombo()->GetCurSel(), 0);
    // The space and the "&" have to arrive encoded, as T%209%261; a bare "&" would end the
    // parameter early.
    clear.TermEdit()->SetWindowText("T 9&1");
    const bool enabled[] = {true, true, false, false, false, true};
    // The order checks changes as well as states: 2, 3 and 4 keep the list grey, 1 brings it back,
    // 2 greys it again and 0 frees it. The array is indexed by kind, not by step.
    for (int kind : {2, 3, 4, 1, 2, 0}) {
        SCOPED_TRACE(kind);
        Select(*dlg, 6006, kind);
        EXPECT_EQ(clear.TypeCombo()->IsWindowEnabled(), enabled[kind]);
    }
    // Report 2 is sent with a type selected and a terminal typed in, and its address must carry
    // neither. Switching to report 1 then uses the same two inputs, which shows that greying the
    // list does not wipe them.
    Select(*dlg, 6006, 2);
    Select(*dlg, 1279, 1);
    Choose(*dlg, {2015, 7, 1}, {2015, 7, 2});
    Ok(*dlg);
    // No dates are chosen again: the dialog keeps the range after OK, and the second address has
    // the same two days.
    Select(*dlg, 6006, 1);
    Ok(*dlg);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], prefix + "merch/report.do?operate=getCutpaymentDetailReport~startDay=2015-07-01~endDay=2015-07-02");
    EXPECT_EQ(opened[1], prefix + "transdateReport.do?operate=getTransdate~time1=2015-07-01~time2=2015-07-02"
                                  "~card_mer=null~type=1~trans_type=N~termNo=T%209%261~account_type=C~name=现金收银报表");
    dlg->DestroyWindow();
}

TEST_F(PanelReports, CashierReportsAskForAReportBeforeTheDates) {
    auto dlg = Open(11);
    ASSERT_NE(dlg, nullptr);
    auto& cashier = dynamic_cast<homepanel::CCashierForms&>(*dlg);
    for (ui::Button* radio : {cashier.BankRadio(), cashier.CashRadio(), cashier.WeChatRadio()})
        EXPECT_NE(radio->GetCheck(), ui::BST_CHECKED) << "no report chosen at start";
    EXPECT_FALSE(cashier.WeChatRadio()->IsWindowVisible());
    // Neither report nor dates are set, yet a single message appears, so the check stops at the
    // first thing missing.
    Ok(*dlg);
    EXPECT_EQ(boxes, std::vector<std::string>{"请选择需要下载的报表"});
    // With the report chosen, the same click gets as far as the dates and asks for those.
    cashier.CashRadio()->SetCheck(ui::BST_CHECKED);
    Ok(*dlg);
    EXPECT_EQ(boxes.back(), "请选择需要生成报表的时间段");
    EXPECT_TRUE(opened.empty());
    dlg->DestroyWindow();
}

TEST_F(PanelReports, TheCalendarPicksNoDayAfterTodayAndMovesOnToTheEndDate) {
    auto dlg = Open(50);
    ASSERT_NE(dlg, nullptr);
    // A child window counts as visible only while its parent is, so the calendar checks below need
    // the dialog shown.
    dlg->ShowWindow(ui::SW_SHOW);
    dlg->SendMessage(ui::WM_COMMAND, ui::MakeWParam(1266, ui::STN_CLICKED), 0);  // the start icon
    ui::PumpMessagesFor(20ms);
    CMonthCalCtrl& cal = dlg->Calendar();
    ASSERT_TRUE(cal.IsWindowVisible());
    // The calendar's place tells which date is being picked: at the left edge for the start, at
    // the right edge for the end. ScreenToClient converts the rectangle in place.
    ui::Rect rc = cal.GetWindowRect();
    dlg->ScreenToClient(rc);
    EXPECT_EQ(rc.left, 0);
    // Puts July 2015 on view, so that both days clicked below have a cell to be found.
    cal.ShowMonth(2015, 7);
    ui::Rect day;
    ASSERT_TRUE(cal.GetDayRect({2015, 7, 11}, day));
    // A click on the middle of the cell goes through the calendar itself, unlike ChooseDate in the
    // other tests, so its own limit on later days is what gets checked.
    ui::testing::Click(cal.GetSafeHwnd(), {(day.left + day.right) / 2, (day.top + day.bottom) / 2});
    ui::PumpMessagesFor(20ms);
    EXPECT_EQ(dlg->StartText(), "") << "tomorrow cannot be chosen";
    ASSERT_TRUE(cal.GetDayRect({2015, 7, 3}, day));
    ui::testing::Click(cal.GetSafeHwnd(), {(day.left + day.right) / 2, (day.top + day.bottom) / 2});
    ui::PumpMessagesFor(20ms);
    EXPECT_EQ(dlg->StartText(), "2015-07-03");
    // One accepted click both fills the start and switches to the end date, with the calendar left
    // open for the next choice.
    EXPECT_FALSE(dlg->PickingStart());
    EXPECT_TRUE(cal.IsWindowVisible());
    rc = cal.GetWindowRect();
    dlg->ScreenToClient(rc);
    EXPECT_EQ(rc.right, dlg->GetClientRect().right) << "straight on to the end date";
    dlg->DestroyWindow();
}
