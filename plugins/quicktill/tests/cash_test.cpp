// The cash dialog: the received-amount filter, the notice, and the dialog's
// road against the simulated front end with the stand-in core printing.

#include <gtest/gtest.h>

#include <json/value.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/json_text.h"
#include "base/local_time.h"
#include "base/order_row_text.h"
#include "base/public_data.h"
#include "store_rows.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "quicktill/cash_pay_dlg.h"
#include "quicktill/till_state.h"
#include "quicktill_kit/order_builder.h"
#include "sim/frontend_server.h"
#include "sim/stub_txncore.h"
#include "till_folder.h"

using namespace platform::ui;

TEST(CashFilter, TheReceivedAmountAsTyped) {
    const struct {
        const char* typed;
        const char* kept;
        bool outOfRange;
    } cases[] = {
        {"12a5", "12", false}, {".5", "", false},   {"1.2.3", "1.2", false},      {"05", "0", false},
        {"0.5", "0.5", false}, {"00", "0", false},  {"500000.01", "", true},      {"500000", "500000", false},
        {"", "", false},       {"7-", "7", false},
    };
    for (const auto& c : cases) {
        const ReceivedFilter f = FilterReceived(c.typed);
        EXPECT_EQ(f.text, c.kept) << c.typed;
        EXPECT_EQ(f.outOfRange, c.outOfRange) << c.typed;
    }
}

TEST(CashFilter, TheNoticeCarriesWholeFen) {
    Json::Value m;
    ASSERT_TRUE(ParseJsonText(CashNoticeRequest("898000000000001", "N1", "12.50", "op"), m));
    EXPECT_EQ(m["Amount"].asString(), "1250");
    EXPECT_EQ(m["AppHead"]["TransType"].asString(), "1004");
    EXPECT_EQ(m["CYOrderNo"].asString() + m["TransStatus"].asString() + m["UserName"].asString(), "N101op");
    EXPECT_EQ(m["PaymentType"].asString() + m["TransKind"].asString() + m["PayChannel"].asString(), "现金消费收银机");
    ASSERT_TRUE(ParseJsonText(CashNoticeRequest("m", "n", "0.29", "u"), m));
    EXPECT_EQ(m["Amount"].asString(), "29");
}

namespace {

struct CashRoad : ::testing::Test {
    TillFolder folder;
    sim::FrontEndServer fe;
    sim::StubTxnCore core{folder.dir.path()};
    platform::Module module;
    std::vector<MessageBoxCall> boxes;
    std::string row;  // the orders row text of the built order

    void SetUp() override {
        InitUi();
        ResetTill();
        ASSERT_EQ(module.Load(folder.dir.path() / "txncore.so"), platform::ModuleError::Ok);
        folder.ctx.m_strUrl = fe.url();
        folder.ctx.m_strMerchNo = "898000000000001";
        folder.ctx.m_strMerchName = "小店";
        // The address report of a new order reads the host record on its own
        // worker, after the dialog: the record lives for the process, as the host's does.
        static std::vector<std::unique_ptr<HostContext>> hosts;
        hosts.push_back(std::make_unique<HostContext>(folder.ctx));
        Till().hostContext = hosts.back().get();
        Till().paymentLibrary = module.handle();
        g_pubdata = hosts.back().get();
        SetLocalClock([] { return LocalTime{2026, 12, 27, 10, 0, 0, 0}; });
        SetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            return IDOK;
        });
        OrderInput in;
        in.rows = {{"12.50", "1", "12.50"}};
        in.total = "12.50";
        in.goodsId = "0";
        in.goodsName = "金额商品";
        in.merchantNo = folder.ctx.m_strMerchNo;
        in.userId = "op";
        in.now = NowLocal();
        BuiltOrder o;
        BuildOrderTexts(in, o);
        ASSERT_EQ(StoreOrderScratch(folder.ctx.m_strAppDir, o), "");
        row = WriteOrderRowText(o.head);
        request = o.orderJson;
    }
    void TearDown() override {
        // The report of a created order is done before the next test changes the record.
        for (const auto& r : fe.requests())
            if (r.transType == "1001" && r.replyStatus == 200) {
                EXPECT_TRUE(fe.waitForTransType("7018", std::chrono::seconds(10)));
                break;
            }
        SetMessageBoxHook({});
        SetLocalClock({});
        ResetTill();
    }
    std::string request;

    // The dialog for 12.50; `steps` run in order on the UI thread, each after
    // the dialog is idle again; then it closes.
    void Run(const std::vector<std::function<void(CQuickTillCashPayDlg&)>>& steps, bool* paid = nullptr) {
        CQuickTillCashPayDlg dlg(nullptr);
        dlg.SetAmountText("12.50");
        dlg.SetOrderInsertHead(row);
        dlg.SetOrderRequest(request);
        RunOnUiThread([&] {
            for (const auto& step : steps) {
                step(dlg);
                PumpMessagesUntil([&] { return !dlg.busy(); }, std::chrono::seconds(30));
                PumpMessages();
            }
            dlg.SendMessage(WM_COMMAND, CQuickTillCashPayDlg::kExit, 0);
        });
        dlg.DoModal();
        if (paid) *paid = dlg.m_bPaid;
    }
    static void Press(CQuickTillCashPayDlg& dlg) { dlg.SendMessage(WM_COMMAND, CQuickTillCashPayDlg::kPay, 0); }
    static std::string Text(CQuickTillCashPayDlg& dlg, int id) { return dlg.GetDlgItem(id)->GetWindowText(); }
    std::string OrderRow(const std::string& columns) {
        return StoreRows(folder.ctx.m_strAppDir + "client.db", "select " + columns + " from orders");
    }
    // The requests of the payment (the address report goes on its own queue).
    std::vector<std::string> Codes() const {
        std::vector<std::string> out;
        for (const auto& r : fe.requests())
            if (r.transType != "7018") out.push_back(r.transType);
        return out;
    }
};

}  // namespace

TEST_F(CashRoad, PaidWithChangeThenTheTicketOnceByItselfAndAgainPerPress) {
    std::string change, typedChange, caption, status;
    bool paid = false;
    Run({[&](CQuickTillCashPayDlg& dlg) {
             change = Text(dlg, CQuickTillCashPayDlg::kChange);
             dlg.GetDlgItem(CQuickTillCashPayDlg::kReceived)->SetWindowText("");
             platform::ui::testing::TypeText(dlg.GetDlgItem(CQuickTillCashPayDlg::kReceived)->GetSafeHwnd(), "2a0");
             typedChange = Text(dlg, CQuickTillCashPayDlg::kReceived);
             dlg.GetDlgItem(CQuickTillCashPayDlg::kReceived)->SetWindowText("20");
             Press(dlg);
         },
         [&](CQuickTillCashPayDlg& dlg) {
             caption = Text(dlg, CQuickTillCashPayDlg::kPay);
             status = static_cast<CUILabel*>(dlg.GetDlgItem(CQuickTillCashPayDlg::kStatus))->GetCaption();
             EXPECT_EQ(dlg.tickets(), 1);
             EXPECT_FALSE(dlg.GetDlgItem(CQuickTillCashPayDlg::kReceived)->IsWindowEnabled());
             EXPECT_NE(dlg.GetDlgItem(CQuickTillCashPayDlg::kOrderLink), nullptr);
             Press(dlg);
         }},
        &paid);
    EXPECT_EQ(change, "0.00") << "the received amount starts as the amount due";
    EXPECT_EQ(typedChange, "20") << "the letter is dropped as it is typed";
    EXPECT_TRUE(paid);
    EXPECT_EQ(caption, "打印购物小票");
    EXPECT_EQ(status, "交易成功!");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"1001", "1004"}));
    const auto tickets = core.Calls("do_briskodpos_printticket");
    ASSERT_EQ(tickets.size(), 2u);
    EXPECT_EQ(tickets[0].args, tickets[1].args);
    const std::string orderNo = OrderRow("OrderNo");
    EXPECT_EQ(OrderRow("PayState, PayWay, CheckState, amount"), "4|1|1|12.50;");
    EXPECT_EQ(tickets[0].args,
              "        小店\n"
              "收银员：demo\n"
              "单号：" + orderNo.substr(0, orderNo.size() - 1) + "\n"
              "日期：2026-12-27 10:00:00\n"
              "********************************\n"
              "商品名称 数量    单价       金额\n"
              "金额商品\n"
              "         1      12.50      12.50\n"
              "********************************\n"
              "                 合计 RMB：12.50\n"
              "                 共收 RMB：12.50\n"
              "                    实收 RMB：20\n"
              "                  找零 RMB：7.50\n"
              "    谢谢惠顾　欢迎下次光临\n"
              "\n\n\n\n\n");
}

// A refused notice marks the row failed; the retry sends only the notice.
TEST_F(CashRoad, ARefusedNoticeMarksTheRowAndTheRetryPostsOnlyTheNotice) {
    fe.script("1004", sim::Script{std::string(R"({"RetCode":"01","RetMessage":"通知失败"})"), {}, {}, 200, false, false, 1});
    std::string status, error;
    bool paid = false;
    Run({[&](CQuickTillCashPayDlg& dlg) { Press(dlg); },
         [&](CQuickTillCashPayDlg& dlg) {
             status = static_cast<CUILabel*>(dlg.GetDlgItem(CQuickTillCashPayDlg::kStatus))->GetCaption();
             error = static_cast<CUILabel*>(dlg.GetDlgItem(CQuickTillCashPayDlg::kError))->GetCaption();
             EXPECT_EQ(OrderRow("PayState, b39_respcode, Errmsg"), "1|01|通知失败;");
             EXPECT_TRUE(dlg.GetDlgItem(CQuickTillCashPayDlg::kPay)->IsWindowEnabled());
             Press(dlg);
         }},
        &paid);
    EXPECT_EQ(status, "交易失败!");
    EXPECT_EQ(error, "通知失败");
    EXPECT_TRUE(paid);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"1001", "1004", "1004"}));
    EXPECT_EQ(OrderRow("PayState"), "4;");
}

TEST_F(CashRoad, RefusalsBeforeAnyRequestAndALostConnection) {
    Run({[&](CQuickTillCashPayDlg& dlg) {
             dlg.GetDlgItem(CQuickTillCashPayDlg::kReceived)->SetWindowText("");
             Press(dlg);
             dlg.GetDlgItem(CQuickTillCashPayDlg::kReceived)->SetWindowText("12.49");
             Press(dlg);
             dlg.GetDlgItem(CQuickTillCashPayDlg::kReceived)->SetWindowText("12.50");
         }});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "实收金额不能为空! 请检查输入是否正确。");
    EXPECT_EQ(boxes[1].text, "实收金额不足，应收金额为:12.50");
    EXPECT_TRUE(fe.requests().empty());
    boxes.clear();
    fe.script("1001", sim::Script{std::nullopt, {}, {}, 200, true, false, 1});
    bool paid = true;
    Run({[&](CQuickTillCashPayDlg& dlg) { Press(dlg); }}, &paid);
    EXPECT_FALSE(paid);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "连接失败,请检查本地网络或者稍候再试!");
    EXPECT_EQ(OrderRow("OrderNo"), "") << "no order row without an order";
}
