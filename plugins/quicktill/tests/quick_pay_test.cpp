// The quick-pay card dialog against the simulated front end and the stand-in
// core: bounds, the sale and its row, the retry, the boxes, the reprint, and
// the terminal event and keep-alive on every path.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/event.h"
#include "quicktill/quick_pay_dlg.h"
#include "pay_fixture.h"

using namespace platform::ui;

namespace {

using WatchFn = void (*)(platform::Event*);

struct QuickPay : PayFixture {
    platform::Event event{platform::Event::Reset::Auto, true};
    void SetUp() override {
        PayFixture::SetUp();
        Till().terminalEvent = &event;
        host->m_bPayWay[5] = 1;  // QSHOUYINPay: the keep-alive gives the port up
        module.FindAs<WatchFn>("StubWatchTerminal")(&event);
    }
    void TearDown() override {
        module.FindAs<WatchFn>("StubWatchTerminal")(nullptr);
        PayFixture::TearDown();
    }
    bool Run(const std::string& amount, const std::vector<std::function<void(CQuickTillYYSDDlg&)>>& steps,
             std::function<void(const char*)> seam = {}) {
        return PayFixture::Run<CQuickTillYYSDDlg>(amount, steps, [&](CQuickTillYYSDDlg& dlg) {
            dlg.m_settleMs = 0;
            dlg.m_seam = seam;
        });
    }
    static void Press(CQuickTillYYSDDlg& dlg) { PayFixture::Press(dlg); }
    static std::string Label(CQuickTillYYSDDlg& dlg, int id) {
        return static_cast<CUILabel*>(dlg.GetDlgItem(id))->GetCaption();
    }
    int KeepAliveBalance() const {
        return int(core.Calls("StopLitAliv").size()) - int(core.Calls("StartLitAliv").size());
    }
};

}  // namespace

TEST_F(QuickPay, AmountBounds) {
    const struct {
        const char* amount;
        const char* box;  // nullptr: the sale runs
    } cases[] = {
        {"1.00", nullptr},
        {"500000", nullptr},
        {"0.99", "您好,单笔交易金额不能低于￥1.00,\n建议使用现金交易。"},
        {"500000.01", "合计金额已超过50万,不能完成交易，请咨询客服。\n客服电话:400-000-0000"},
    };
    core.Script("do_briskodpos_sale", 1, "6222020000000001");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        boxes.clear();
        const auto sales = core.Calls("do_briskodpos_sale").size();
        const bool paid = Run(c.amount, {[](CQuickTillYYSDDlg& dlg) { Press(dlg); }});
        EXPECT_EQ(paid, c.box == nullptr);
        EXPECT_EQ(core.Calls("do_briskodpos_sale").size(), sales + (c.box ? 0 : 1));
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
        }
    }
}

// The shopping ticket of a paid sale is not printed while the order's goods
// cannot be read; the error line says so until a press prints it.
TEST_F(QuickPay, TheShoppingTicketWaitsForGoodsThatCanBeRead) {
    core.Script("do_briskodpos_sale", 1, "6222020000000001");
    const std::string db = folder.ctx.m_strAppDir + "client.db";
    auto ticket = [](CQuickTillYYSDDlg& dlg) {
        dlg.SendMessage(WM_COMMAND, CQuickTillYYSDDlg::kTicket, 0);
        return Label(dlg, CQuickTillYYSDDlg::kError);
    };
    std::string refused, printed;
    std::size_t ticketsRefused = 9;
    EXPECT_TRUE(Run("12.50", {[](CQuickTillYYSDDlg& dlg) { Press(dlg); },
                              [&](CQuickTillYYSDDlg& dlg) {
                                  StoreRows(db, "alter table ordergoods rename to goods_away");
                                  refused = ticket(dlg);
                                  ticketsRefused = core.Calls("do_briskodpos_printticket").size();
                                  StoreRows(db, "alter table goods_away rename to ordergoods");
                                  printed = ticket(dlg);
                              }}));
    EXPECT_EQ(refused, "打印失败!订单商品读取失败,请重试");
    EXPECT_EQ(ticketsRefused, 0u);
    EXPECT_EQ(printed, "");
    const auto tickets = core.Calls("do_briskodpos_printticket");
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_NE(tickets[0].args.find("金额商品\n"), std::string::npos);
    EXPECT_EQ(OrderRow("PayState"), "4;");
}

TEST_F(QuickPay, PaidUnderTheEventThenTheReprintUnderItToo) {
    core.Script("do_briskodpos_sale", 1, "6222020000000001");
    core.Script("do_brisko_reprint", 1);
    std::string caption, status, reprinted;
    bool ticketShown = false;
    const bool paid = Run("12.50", {[](CQuickTillYYSDDlg& dlg) { Press(dlg); },
                                    [&](CQuickTillYYSDDlg& dlg) {
                                        caption = Text(dlg, CQuickTillYYSDDlg::kPay);
                                        status = Label(dlg, CQuickTillYYSDDlg::kStatus);
                                        ticketShown = dlg.GetDlgItem(CQuickTillYYSDDlg::kTicket)->IsWindowVisible();
                                        EXPECT_NE(dlg.GetDlgItem(CQuickTillYYSDDlg::kOrderLink), nullptr);
                                        Press(dlg);
                                    },
                                    [&](CQuickTillYYSDDlg& dlg) { reprinted = Label(dlg, CQuickTillYYSDDlg::kStatus); }});
    EXPECT_TRUE(paid);
    EXPECT_EQ(caption, "重打印签购单");
    EXPECT_EQ(status, "请妥善保管好签购单，谢谢!");
    EXPECT_TRUE(ticketShown);
    EXPECT_EQ(reprinted, "打印成功");
    const auto sale = core.Calls("do_briskodpos_sale");
    ASSERT_EQ(sale.size(), 1u);
    // user|serial|institution|front end|the order string of the 1001 answer|event|keep-alive
    EXPECT_EQ(sale[0].args.rfind("demo|", 0), 0u);
    EXPECT_NE(sale[0].args.find("|00000000|" + fe.url() + "|898000000000001|"), std::string::npos);
    EXPECT_EQ(sale[0].args.substr(sale[0].args.size() - 10), "|held|ka=1");
    const std::string orderNo = OrderRow("OrderNo");
    const auto reprint = core.Calls("do_brisko_reprint");
    ASSERT_EQ(reprint.size(), 1u);
    EXPECT_NE(reprint[0].args.find("|" + orderNo.substr(0, orderNo.size() - 1) + "|898000000000001|held|ka=1"),
              std::string::npos);
    EXPECT_EQ(OrderRow("PayState, PayWay, Flag, cardno, CardType"), "4|2|2|622202******0001|0;");
    EXPECT_EQ(core.Calls("do_EChangeHWN").size(), 2u);
    EXPECT_TRUE(event.IsSet());
    EXPECT_EQ(KeepAliveBalance(), 0);
}

// A failed sale: its code and text on the error line and in the row, the
// time-out boxes by code; the retry goes straight to the terminal.
TEST_F(QuickPay, FailedSalesAndTheRetryWithoutASecondOrder) {
    const struct {
        const char* error;  // GetPayError: the 5-byte code, then the text
        const char* code;
        const char* line;
        const char* box;    // the box's start, nullptr none
    } cases[] = {
        {"88880网络超时", "88880", "[88880] 网络超时", "前置通讯超时："},
        {"99990机具无响应", "99990", "[99990] 机具无响应", "机具通讯超时："},
        {"00051余额不足", "00051", "[00051] 余额不足", nullptr},
    };
    // The stub answers an export's calls in order over the whole test: each
    // case fails its first sale and pays the second.
    for (const auto& c : cases) {
        core.Script("do_briskodpos_sale", 0);
        core.Script("do_briskodpos_sale", 1, "");
        core.Script("GetPayError", 0, c.error);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        core.ClearCalls();
        boxes.clear();
        fe.clearRequests();
        std::string line, failedRow;
        const bool paid = Run("12.50", {[](CQuickTillYYSDDlg& dlg) { Press(dlg); },
                                        [&](CQuickTillYYSDDlg& dlg) {
                                            line = Label(dlg, CQuickTillYYSDDlg::kError);
                                            failedRow = OrderRow("PayState, b39_respcode, Unionpay_code");
                                            Press(dlg);
                                        }});
        EXPECT_TRUE(paid);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(failedRow, std::string("1|01|") + c.code + ";");
        EXPECT_EQ(Codes(), std::vector<std::string>{"1001"}) << "the retry sends no second order";
        EXPECT_EQ(core.Calls("do_briskodpos_sale").size(), 2u);
        EXPECT_EQ(OrderRow("cardno"), "(null);") << "an empty card number";
        ASSERT_EQ(boxes.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes[0].text.rfind(c.box, 0), 0u);
        }
        StoreRows(folder.ctx.m_strAppDir + "client.db", "delete from orders");
        EXPECT_TRUE(event.IsSet());
        EXPECT_EQ(KeepAliveBalance(), 0);
    }
}

TEST_F(QuickPay, AnOrderCodeBeginningWith00Passes) {
    fe.script("1001", sim::Script{std::string(R"({"RetCode":"00x","CYOrderNo":"Q1","PrintData":"pd"})"), {}, {}, 200,
                                  false, false, 1});
    core.Script("do_briskodpos_sale", 1, "6222");
    EXPECT_TRUE(Run("12.50", {[](CQuickTillYYSDDlg& dlg) { Press(dlg); }}));
    const auto sale = core.Calls("do_briskodpos_sale");
    ASSERT_EQ(sale.size(), 1u);
    EXPECT_NE(sale[0].args.find("|pd|held"), std::string::npos);
}

// Whatever ends the attempt, the event is set again exactly when it was
// taken and every keep-alive stop has its start.
TEST_F(QuickPay, TheEventAndTheKeepAliveOnEveryPath) {
    const struct {
        const char* what;
        const char* throwAt;  // the seam's step, nullptr none
        int result;           // the sale's
        bool noCore, noEvent;
        bool saleCalled;
    } cases[] = {
        {"paid", nullptr, 1, false, false, true},
        {"refused", nullptr, 0, false, false, true},
        {"no core", nullptr, 1, true, false, false},
        {"no event", nullptr, 1, false, true, false},
        {"throw before the order", "order", 1, false, false, false},
        {"throw holding the event", "event", 1, false, false, false},
        {"throw holding the keep-alive", "keepalive", 1, false, false, false},
        {"throw before the sale", "sale", 1, false, false, false},
        {"throw after the sale", "result", 1, false, false, true},
    };
    for (const auto& c : cases)
        if (c.saleCalled) core.Script("do_briskodpos_sale", c.result, "6222");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core.ClearCalls();
        Till().paymentLibrary = c.noCore ? nullptr : module.handle();
        Till().terminalEvent = c.noEvent ? nullptr : &event;
        boxes.clear();
        std::string line;
        const std::string step = c.throwAt ? c.throwAt : "";
        const bool paid = Run(
            "12.50", {[&](CQuickTillYYSDDlg& dlg) { Press(dlg); },
                      [&](CQuickTillYYSDDlg& dlg) { line = Label(dlg, CQuickTillYYSDDlg::kError); }},
            [step](const char* at) {
                if (step == at) throw std::runtime_error("seam");
            });
        EXPECT_EQ(paid, c.result == 1 && !c.throwAt && !c.noCore && !c.noEvent);
        EXPECT_EQ(core.Calls("do_briskodpos_sale").size(), c.saleCalled ? 1u : 0u);
        if (c.saleCalled) {
            EXPECT_NE(core.Calls("do_briskodpos_sale")[0].args.find("|held|ka=1"), std::string::npos);
        }
        EXPECT_TRUE(event.IsSet());
        EXPECT_EQ(KeepAliveBalance(), 0);
        if (c.noCore) {
            EXPECT_EQ(line, "支付模块缺少函数do_briskodpos_sale");
        }
        if (c.throwAt) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "操作失败,请重试");
        }
        StoreRows(folder.ctx.m_strAppDir + "client.db", "delete from orders");
    }
}
