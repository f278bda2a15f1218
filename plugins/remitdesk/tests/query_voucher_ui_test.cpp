#include <gtest/gtest.h>

#include <map>

#include "base/local_time.h"
#include "clientdb/client_db.h"
#include "commonui/html_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing.h"
#include "query_page.h"
#include "remit_window_fixture.h"
#include "remitdesk/params.h"
#include "sim/frontend_defaults.h"
#include "sim/payout_orders.h"
#include "voucher_page.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

// The payout book of 30 orders: order i has Status i % 5, a batch number
// when i is a multiple of 4 and no payer when i is a multiple of 3.
struct QueryFixture : CardDialogFixture {
    sim::PayoutLedger ledger{fe, {30}};
    QueryFixture() { remit::SetParam("YHKFK", "1"); }
    ~QueryFixture() override { SetLocalClock({}); }
    CRemitdeskfkcxdlg& Q() { return *static_cast<CRemitdeskfkcxdlg*>(P(CRemitdeskPage::Query)); }
    CRemitdeskpzdlg& V() { return *static_cast<CRemitdeskpzdlg*>(P(CRemitdeskPage::Voucher)); }
    CRemitdeskpzdlg& V2() { return *static_cast<CRemitdeskpzdlg*>(main->SecondVoucher()); }
    bool Idle() { return ui::PumpMessagesUntil([&] { return !Q().busy() && !V().paying() && !V2().paying(); }, 10s); }
    void OpenOnQueryPage() {
        Open();
        ASSERT_TRUE(Idle());
        main->Tabs().SelectTab(0, 0, 1);
        ui::PumpMessages();
    }
    Json::Value Last(const std::string& type) {
        Json::Value last;
        for (const auto& r : fe.requests())
            if (r.transType == type) last = *sim::parseJson(r.message());
        return last;
    }
    void Choose(int id, const std::string& key) {
        auto& combo = id == CRemitdeskfkcxdlg::kField ? Q().Field() : Q().StatusCombo();
        combo.SelectByKey(key);
        Q().SendMessage(ui::WM_COMMAND, (ui::CBN_SELCHANGE << 16) | id, 0);
    }
    void Period(int n) {
        Q().Period().SetCurSel(n);
        Q().SendMessage(ui::WM_COMMAND, (ui::CBN_SELCHANGE << 16) | CRemitdeskfkcxdlg::kPeriod, 0);
    }
    void Command(int id) {
        Q().SendMessage(ui::WM_COMMAND, id, 0);
        ASSERT_TRUE(Idle());
    }
    // A click at the middle of a cell's left part (visible column `column`).
    void ClickCell(int row, int column, int dx = 10) {
        ui::Rect cell;
        ASSERT_TRUE(Q().List().GetCellRect(row, column, LVIR_BOUNDS, cell));
        ui::testing::Click(Q().List().GetSafeHwnd(), {cell.left + dx, cell.top + cell.Height() / 2});
        ui::PumpMessagesFor(20ms);
    }
    int RowOf(const std::string& orderNo) {
        for (int r = 0; r < Q().List().GetRowCount(); ++r)
            if (Q().List().GetItemValue(r, "OrderNo") == orderNo) return r;
        return -1;
    }
    std::string Order(long i) { return sim::payoutOrder(i)["OrderNo"].asString(); }
};

}  // namespace

TEST_F(QueryFixture, FirstPageFiltersPeriodsPagingAndAFailedQuery) {
    OpenOnQueryPage();
    CRemitdeskfkcxdlg& q = Q();
    // The tab's first showing ran the search: 12 rows, the bar and the total.
    ASSERT_EQ(q.List().GetRowCount(), 12);
    EXPECT_TRUE(q.searched());
    EXPECT_EQ(q.PageLabel().GetWindowText(), "第 1 页 共 3 页 |每页 12 条 共 30 条");
    long long fen = 0;
    for (int r = 0; r < 12; ++r) fen += remit::AmountFen(q.List().GetItemValue(r, "Amount"));
    EXPECT_EQ(q.Total().GetWindowText(), remit::FenText(fen));
    EXPECT_EQ(q.List().GetItemValue(4, "OPBUTTON"), "立即付款");  // order 5, Status 0
    EXPECT_EQ(q.List().GetItemValue(0, "OPBUTTON"), "查看交易凭证");
    EXPECT_EQ(q.List().GetItemText(0, 7), "已受理");  // the Status column shows its text

    // The field decides which input shows; a date panel left open stays on Status.
    Choose(CRemitdeskfkcxdlg::kField, "xdrq");
    EXPECT_TRUE(q.Period().IsWindowVisible());
    EXPECT_FALSE(q.Text().IsWindowVisible());
    Period(6);
    EXPECT_TRUE(q.Dates().IsWindowVisible());
    EXPECT_FALSE(q.Period().IsWindowVisible());
    Choose(CRemitdeskfkcxdlg::kField, "Status");
    EXPECT_TRUE(q.StatusCombo().IsWindowVisible());
    EXPECT_TRUE(q.Dates().IsWindowVisible());
    Choose(CRemitdeskfkcxdlg::kStatus, "1");
    Command(CRemitdeskfkcxdlg::kSearch);
    EXPECT_EQ(Last("7004")["userData"]["Status"].asString(), "1");
    EXPECT_EQ(Last("7004")["userData"]["ReceiveName"].asString(), "");
    ASSERT_EQ(q.List().GetRowCount(), 6);
    for (int r = 0; r < 6; ++r) EXPECT_EQ(q.List().GetItemValue(r, "Status"), "1");
    Choose(CRemitdeskfkcxdlg::kField, "ReceiveName");
    EXPECT_TRUE(q.Text().IsWindowVisible());
    EXPECT_FALSE(q.Dates().IsWindowVisible());
    EXPECT_FALSE(q.StatusCombo().IsWindowVisible());

    // Periods by the page's clock; 自定义 by the two pickers.
    SetLocalClock([] { return LocalTime{2028, 3, 15, 9, 0, 0, 0}; });
    Choose(CRemitdeskfkcxdlg::kField, "xdrq");
    Period(5);
    Command(CRemitdeskfkcxdlg::kSearch);
    EXPECT_EQ(Last("7004")["userData"]["StartDate"].asString(), "2028-02-01");
    EXPECT_EQ(Last("7004")["userData"]["EndDate"].asString(), "2028-02-29");
    Period(6);
    q.Dates().m_dateStart.SetTime({2026, 12, 20});
    q.Dates().m_dateEnd.SetTime({2026, 12, 27});
    Command(CRemitdeskfkcxdlg::kSearch);
    EXPECT_EQ(Last("7004")["userData"]["StartDate"].asString(), "2026-12-20");
    EXPECT_EQ(Last("7004")["userData"]["EndDate"].asString(), "2026-12-27");
    EXPECT_EQ(q.List().GetRowCount(), 12);  // all 30 orders, 5 a day back from the 27th

    // Paging: at page 3 of 3 下一页 asks nothing, 上一页 asks page 2 of the same filter.
    Command(CRemitdeskbaseDlg::kLast);
    EXPECT_EQ(Last("7004")["TransData"]["CurPage"].asString(), "3");
    EXPECT_EQ(q.List().GetRowCount(), 6);
    const std::size_t asked = Count(fe, "7004");
    Command(CRemitdeskbaseDlg::kNext);
    EXPECT_EQ(Count(fe, "7004"), asked);
    Command(CRemitdeskbaseDlg::kPrev);
    EXPECT_EQ(Last("7004")["TransData"]["CurPage"].asString(), "2");
    EXPECT_EQ(Last("7004")["userData"]["StartDate"].asString(), "2026-12-20");

    // Enter through the host's key route searches page 1.
    EXPECT_EQ(main->RouteKey(MSG{0, ui::WM_KEYDOWN, 0, 13, 0, 0, 0, 0}), 1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Last("7004")["TransData"]["CurPage"].asString(), "1");

    // A refused query: the server's text, an empty list, the total 0.00.
    fe.clearScripts();
    fe.script("7004", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  return sim::echoReply(m, "7004_01", "查询条件有误");
              }});
    Command(CRemitdeskfkcxdlg::kSearch);
    EXPECT_EQ(boxes.texts.back(), "查询条件有误");
    EXPECT_EQ(q.List().GetRowCount(), 0);
    EXPECT_EQ(q.Total().GetWindowText(), "0.00");
    EXPECT_TRUE(main->IsWindowEnabled());
}

TEST_F(QueryFixture, OnlyUnpaidRowsStayCheckedAndTheCheckedOnesGoToTheBatchReview) {
    OpenOnQueryPage();
    CRemitdeskfkcxdlg& q = Q();
    ASSERT_EQ(q.List().GetRowCount(), 12);
    ClickCell(0, 0);  // order 1, Status 1: checked, then unchecked at once
    EXPECT_FALSE(q.List().GetCheck(0));
    EXPECT_EQ(q.clickedRow(), 0);
    ClickCell(4, 0);  // order 5, unpaid
    EXPECT_TRUE(q.List().GetCheck(4));

    // Check-all from the header: only Status 0 rows (orders 5 and 10).
    const ui::Rect box = q.List().Header().CheckBoxRect();
    ui::testing::Click(q.List().Header().GetSafeHwnd(), {box.left + 3, box.top + 3});
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return q.List().GetCheck(9) && !q.List().GetCheck(0); }, 5s));
    for (int r = 0; r < 12; ++r) EXPECT_EQ(q.List().GetCheck(r), r == 4 || r == 9) << r;

    q.SendMessage(ui::WM_COMMAND, CRemitdeskfkcxdlg::kBatch, 0);
    const remit::BatchHandOver& h = q.handOver();
    ASSERT_EQ(h.rows.size(), 2u);
    std::map<std::string, std::string> second(h.rows[1].begin(), h.rows[1].end());
    EXPECT_EQ(second["ORDERXH"], "10");
    EXPECT_EQ(second["OrderNo"], Order(10));
    const Json::Value o5 = sim::payoutOrder(5), o10 = sim::payoutOrder(10);
    EXPECT_EQ(second["xiaoji"], o10["Amount"].asString());
    EXPECT_EQ(second["Amount"], remit::NetAmount(o10["Amount"].asString(), "2.00", o10["SmsRate"].asString()));
    EXPECT_EQ(h.amountFen, remit::AmountFen(o5["Amount"].asString()) + remit::AmountFen(o10["Amount"].asString()));
    EXPECT_EQ(h.rateFen, 400);
    EXPECT_EQ(h.smsFen, 20);  // order 5's notice; order 10 has none
    EXPECT_EQ(h.netFen, h.amountFen - 420);
    EXPECT_TRUE(P(CRemitdeskPage::BatchReview)->IsWindowVisible());
    EXPECT_FALSE(P(CRemitdeskPage::BatchMaking)->IsWindowVisible());
    EXPECT_EQ(main->Tabs().GetCurrentTab(), 2);
}

TEST_F(QueryFixture, VoucherStatesFiguresAndTheBatchNumber) {
    OpenOnQueryPage();
    CRemitdeskpzdlg& v = V();
    using Z = CRemitdeskpzdlg;
    const struct {
        const char* status;
        const char *title, *text, *print;
        bool pay, printOn;
    } states[] = {{"0", "账单信息确认", "未付款", "打印", true, false},
                  {"1", "交易凭证", "已受理", "重打印", false, true},
                  {"2", "交易凭证", "受理失败", "重打印", false, true},
                  {"0", "账单信息确认", "未付款", "打印", true, false},
                  {"3", "交易凭证", "已退款", "打印", true, false},  // the buttons keep the unpaid state
                  {"4", "交易凭证", "交易成功", "重打印", false, true}};
    for (const auto& s : states) {
        SCOPED_TRACE(s.status);
        v.SetField("Status", s.status);
        EXPECT_EQ(v.Label(Z::kTitle).GetWindowText(), s.title);
        EXPECT_EQ(v.Label(Z::kStatus).GetWindowText(), s.text);
        EXPECT_EQ(v.Button(Z::kPay).IsWindowEnabled(), s.pay);
        EXPECT_EQ(v.Button(Z::kPrint).IsWindowEnabled(), s.printOn);
        EXPECT_EQ(v.Button(Z::kPrint).GetWindowText(), s.print);
    }
    // Another key changes only the date label.
    v.Label(Z::kDate).SetWindowText("");
    v.SetField("receivename", "X");
    EXPECT_EQ(v.Label(Z::kPayeeName).GetWindowText(), "");
    EXPECT_FALSE(v.Label(Z::kDate).GetWindowText().empty());

    for (const auto& [k, val] : {std::pair<const char*, const char*>{"Amount", "10.50"}, {"Rate", "2.00"},
                                 {"SmsRate", "0.20"}, {"BatchNo", "PL2026000001"}, {"Status", "1"}})
        v.SetField(k, val);
    v.ShowWindow(ui::SW_HIDE);
    v.ShowWindow(ui::SW_SHOW);
    EXPECT_EQ(v.net(), "8.30");
    EXPECT_EQ(v.Label(Z::kNet).GetWindowText(), AmountToChineseCapitals(8.30) + " ￥8.30");
    EXPECT_EQ(v.Label(Z::kFee).GetWindowText(), "￥2.00");
    EXPECT_EQ(v.Label(Z::kAmount).GetWindowText(), AmountToChineseCapitals(10.50) + " ￥10.50");
    EXPECT_EQ(v.Label(Z::kSmsFee).GetWindowText(), "￥0.20");
    EXPECT_FALSE(v.Button(Z::kPrint).IsWindowEnabled());  // paid in a batch: no reprint here
}

TEST_F(QueryFixture, PayFromTheListMarksTheRowRefusalsShowTheServersTextAndBackReturns) {
    OpenOnQueryPage();
    CRemitdeskfkcxdlg& q = Q();
    CRemitdeskpzdlg& v = V();
    using Z = CRemitdeskpzdlg;
    // Order 10 is unpaid and has a payer; its 立即付款 opens the voucher.
    ClickCell(9, 2);
    ASSERT_TRUE(v.IsWindowVisible());
    EXPECT_FALSE(q.IsWindowVisible());
    EXPECT_EQ(v.m_nOrigin, 101);
    EXPECT_EQ(v.orderNo(), Order(10));
    EXPECT_EQ(v.Label(Z::kOrderNo).GetWindowText(), "订单号：" + Order(10));
    EXPECT_TRUE(v.Button(Z::kPay).IsWindowEnabled());

    remit::SetParam("YHKFK", "0");
    v.OnPay();
    EXPECT_EQ(boxes.texts.back(), "对不起，您无权限进行付款交易。");
    remit::SetParam("YHKFK", "1");
    remit::SetParam("LIMITIP", "1");
    stub.Script("POSP_Sale", 1);
    int cards = 0;
    v.runCard = [&](CShowprintdlg& d) {  // the card dialog itself, started at once
        ++cards;
        EXPECT_EQ(d.mode(), 1);
        EXPECT_EQ(d.amount(), sim::payoutOrder(10)["Amount"].asString());
        d.m_bAutoStart = true;
        d.SetAutoClose(true);
        d.DoModal();
        return d.m_bPaid;
    };
    v.OnPay();
    v.OnPay();  // a second press while the first runs does nothing
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Count(fe, "7009"), 1u);
    const Json::Value m = Last("7009");
    const Json::Value o = sim::payoutOrder(10);
    EXPECT_EQ(m["userData"]["ReceiveAcc"].asString(), o["ReceiveAcc"].asString());
    EXPECT_EQ(m["userData"]["ReceveBank"].asString(), o["ReceiveBank"].asString());
    EXPECT_EQ(m["userData"]["ReceiveBankId"].asString(), o["ReceiveBankid"].asString());
    EXPECT_EQ(m["userData"]["PayAcc"].asString(), o["PayAcc"].asString());
    EXPECT_EQ(m["userData"]["isMany"].asString(), "1");
    EXPECT_EQ(m["userData"]["Num"].asString(), "1");
    EXPECT_EQ(m["OrderData"]["OrderNo"].asString(), Order(10));
    EXPECT_EQ(cards, 1);
    EXPECT_EQ(stub.Calls("POSP_Sale").size(), 1u);
    EXPECT_EQ(ledger.paid(), 1);
    EXPECT_EQ(v.Label(Z::kStatus).GetWindowText(), "已受理");
    EXPECT_FALSE(v.Button(Z::kPay).IsWindowEnabled());
    EXPECT_EQ(v.Button(Z::kPrint).GetWindowText(), "重打印");
    EXPECT_EQ(q.List().GetItemValue(9, "Status"), "1");
    EXPECT_EQ(q.List().GetItemValue(9, "OPBUTTON"), "查看付款凭证");
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db()));
        EXPECT_EQ(store.SelectRowColumns("orders", clientdb::sql::Condition::Eq("OrderNo", Order(10)))["PayState"], "4");
    }

    // The same order again: the server refuses, its text is shown, 付款 comes back.
    v.OnPay();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(boxes.texts.back(), "订单状态异常");
    EXPECT_TRUE(v.Button(Z::kPay).IsWindowEnabled());
    EXPECT_EQ(cards, 1);

    // Reprint: mode 2 with the order's amount, nothing sent.
    int mode = 0;
    v.runCard = [&](CShowprintdlg& d) {
        mode = d.mode();
        return true;
    };
    v.SendMessage(ui::WM_COMMAND, Z::kPrint, 0);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(Count(fe, "7009"), 2u);

    v.SendMessage(ui::WM_COMMAND, Z::kBack, 0);
    EXPECT_FALSE(v.IsWindowVisible());
    EXPECT_TRUE(q.IsWindowVisible());
    EXPECT_EQ(main->Tabs().GetActivePage(0), 0);
}

TEST_F(QueryFixture, PayerCeilingAndTheBatchMakingOrigin) {
    OpenOnQueryPage();
    CRemitdeskpzdlg& v = V2();
    using Z = CRemitdeskpzdlg;
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db()));
        clientdb::PayoutOrderRecord row;
        row.orderid = Order(15);
        store.InsertPayoutOrder(row);
    }
    const Json::Value o = sim::payoutOrder(15);  // unpaid, no payer
    v.ClearFields();
    v.m_nOrigin = 102;
    for (const char* k : {"ReceiveName", "ReceiveAcc", "ReceiveBank", "ReceiveBankid", "Amount", "Rate", "SmsRate",
                          "OrderNo", "Status"})
        v.SetField(k, o[k].asString());
    for (const char* k : {"PayName", "PayAcc", "PayBankid", "PayBank", "BatchNo"}) v.SetField(k, "");
    v.ShowWindow(ui::SW_SHOW);

    v.choosePayer = [](remit::PayoutPayer&) { return false; };
    v.OnPay();
    EXPECT_EQ(boxes.texts.back(), "没有选择付款人账号，将不能进行付款操作。");
    v.choosePayer = [](remit::PayoutPayer& p) {
        p = {"付款人甲", "6217990000000000042", "105581000001", "中国建设银行测试支行"};
        return true;
    };
    v.SetField("Amount", "500000.00");
    v.OnPay();
    EXPECT_EQ(boxes.texts.back(), "最高交易金额不能大于或等于50万。");
    EXPECT_EQ(v.Label(Z::kPayerAccount).GetWindowText(), "6217990000000000042");
    EXPECT_EQ(Count(fe, "7009"), 0u);
    v.SetField("Amount", "499999.99");  // one cent less is asked for; the book knows another amount
    v.OnPay();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Count(fe, "7009"), 1u);
    EXPECT_EQ(Last("7009")["userData"]["Amount"].asString(), "499999.99");
    EXPECT_EQ(boxes.texts.back(), "付款金额不符");

    v.SetField("Amount", o["Amount"].asString());
    v.runCard = [](CShowprintdlg&) { return true; };
    v.OnPay();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Last("7009")["userData"]["PayAcc"].asString(), "6217990000000000042");
    EXPECT_EQ(v.Label(Z::kStatus).GetWindowText(), "已受理");
    CClientDb store;
    ASSERT_TRUE(store.Open(db()));
    std::vector<clientdb::PayoutOrderRecord> rows;
    store.GetPayoutOrders(rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Status, "1");

    v.SendMessage(ui::WM_COMMAND, Z::kBack, 0);
    EXPECT_FALSE(v.IsWindowVisible());
    EXPECT_TRUE(P(CRemitdeskPage::BatchMaking)->IsWindowVisible());
}

TEST_F(QueryFixture, ShowOrderQueriesPageOneOfTheNumberAndOpensItsVoucher) {
    OpenOnQueryPage();
    Command(CRemitdeskbaseDlg::kLast);
    ASSERT_EQ(Last("7004")["TransData"]["CurPage"].asString(), "3");
    // Asked for while a page is being fetched: shown once that page is in.
    Q().SendMessage(ui::WM_COMMAND, CRemitdeskbaseDlg::kPrev, 0);
    main->Action(0, Order(7));
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return V().IsWindowVisible(); }, 10s));
    ASSERT_TRUE(Idle());
    const Json::Value m = Last("7004");
    EXPECT_EQ(m["TransData"]["CurPage"].asString(), "1");
    EXPECT_EQ(m["userData"]["OrderNo"].asString(), Order(7));
    EXPECT_EQ(Q().filter().field, "OrderNo");
    ASSERT_TRUE(V().IsWindowVisible());
    EXPECT_EQ(V().m_nOrigin, 0);
    EXPECT_EQ(V().orderNo(), Order(7));

    // An order the server does not know: an empty list, no voucher.
    main->Action(0, "K2026122799999999999");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Q().List().GetRowCount(), 0);
    EXPECT_FALSE(V().IsWindowVisible());
    EXPECT_TRUE(Q().IsWindowVisible());

    // Back from a voucher the host opened is the window's 返回(F5).
    main->Action(0, Order(7));
    ASSERT_TRUE(Idle());
    V().SendMessage(ui::WM_COMMAND, CRemitdeskpzdlg::kBack, 0);
    EXPECT_TRUE(ui::PumpMessagesUntil([&] { return parent->closes == 1; }, 2s));
}
