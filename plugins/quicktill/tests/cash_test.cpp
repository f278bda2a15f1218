// The cash dialog: the received-amount filter, the notice, and the dialog's
// road against the simulated front end with the stand-in core printing.

#include <gtest/gtest.h>

#include <json/value.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/json_text.h"
#include "base/kept_worker.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/quit.h"
#include "platform/ui/testing.h"
#include "quicktill/cash_pay_dlg.h"
#include "quicktill/till_state.h"
#include "sim/frontend_defaults.h"
#include "pay_fixture.h"

using namespace platform::ui;

// The dialog's worker: its jobs in their order on one thread of its own, made
// ahead or by the first job; its end waits for the running job and still runs
// the one given meanwhile.
TEST(KeptWorker, JobsRunInTheirOrderOnOneThreadAndTheEndDropsNoneGiven) {
    for (const bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "started ahead" : "started by the first job");
        std::vector<int> done;
        std::vector<std::thread::id> threads;
        std::atomic<bool> release{false};
        {
            KeptWorker worker;
            if (ahead) worker.Start();
            const auto job = [&](int n) {
                return [&, n] {
                    while (n == 1 && !release.load()) std::this_thread::yield();
                    if (n == 2) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    threads.push_back(std::this_thread::get_id());
                    done.push_back(n);
                };
            };
            worker.Post(job(1));
            worker.Post(job(2));  // taken only once the first has ended
            release.store(true);
        }
        EXPECT_EQ(done, (std::vector<int>{1, 2}));
        ASSERT_EQ(threads.size(), 2u);
        EXPECT_EQ(threads[0], threads[1]);
        EXPECT_NE(threads[0], std::this_thread::get_id());
    }
}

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

struct CashRoad : PayFixture {
    bool Run(const std::vector<std::function<void(CQuickTillCashPayDlg&)>>& steps) {
        return PayFixture::Run<CQuickTillCashPayDlg>("12.50", steps);
    }
    static void Press(CQuickTillCashPayDlg& dlg) { PayFixture::Press(dlg); }
    // SQL on the store beside the dialog's own connection (a trigger to refuse a write).
    void Exec(const char* sql) {
        const std::string db = folder.ctx.m_strAppDir + "client.db";
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
        sqlite3_busy_timeout(c, 10000);
        EXPECT_EQ(sqlite3_exec(c, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(c);
    }
    // `beforeExit` on the dialog's thread, then an exit ends the dialog as
    // the main window's does; its paid flag comes back.
    bool RunToAnExit(const std::function<void(CQuickTillCashPayDlg&)>& beforeExit) {
        CQuickTillCashPayDlg dlg(nullptr);
        dlg.SetAmountText("12.50");
        dlg.SetOrderInsertHead(row);
        dlg.SetOrderRequest(request);
        RunOnUiThread([&] {
            beforeExit(dlg);
            EndModalRunsAbove(0);
        });
        dlg.DoModal();
        return dlg.m_bPaid;
    }
    // Today's log, all of it.
    std::string LogText() const {
        std::ifstream in(folder.ctx.m_strAppDir + "log/PClog20261227.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The pay button, the two lines, whether the button is enabled, whether the links are there.
    static std::string State(CQuickTillCashPayDlg& dlg) {
        return Text(dlg, CQuickTillCashPayDlg::kPay) + "|" +
               static_cast<CUILabel*>(dlg.GetDlgItem(CQuickTillCashPayDlg::kStatus))->GetCaption() + "|" +
               static_cast<CUILabel*>(dlg.GetDlgItem(CQuickTillCashPayDlg::kError))->GetCaption() + "|" +
               (dlg.GetDlgItem(CQuickTillCashPayDlg::kPay)->IsWindowEnabled() ? "enabled" : "disabled") + "|" +
               (dlg.GetDlgItem(CQuickTillCashPayDlg::kOrderLink) ? "link" : "no link");
    }
};

}  // namespace

TEST_F(CashRoad, PaidWithChangeThenTheTicketOnceByItselfAndAgainPerPress) {
    std::string change, typedChange, caption, status;
    const bool paid = Run({[&](CQuickTillCashPayDlg& dlg) {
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
         }});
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

// The paid state shows once the front end takes the notice; the success line
// and the buttons wait until the paid row is stored (held here by a writer
// beside the dialog, which takes the store before the notice is answered).
TEST_F(CashRoad, TheSuccessLineWaitsForThePaidRow) {
    std::promise<void> taken;
    fe.script("1004", sim::ReplyWith{[gate = taken.get_future().share()](const sim::RecordedRequest&,
                                                                         const Json::Value& m) {
        gate.wait_for(std::chrono::seconds(10));
        return sim::findDefaultReply("1004")->build({}, m, {});
    }});
    std::string held, after;
    const bool paid = Run({[&](CQuickTillCashPayDlg& dlg) {
        Press(dlg);
        ASSERT_TRUE(fe.waitForTransType("1004", std::chrono::seconds(10)));
        // The rows-stored message went before the notice: its read of the store
        // is done now. Left queued, it would wait on this thread for the
        // store's lock, held by the worker that waits for this writer.
        PumpMessages();
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open((folder.ctx.m_strAppDir + "client.db").c_str(), &writer), SQLITE_OK);
        sqlite3_busy_timeout(writer, 10000);
        ASSERT_EQ(sqlite3_exec(writer, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
        taken.set_value();
        auto state = [&] {
            return Text(dlg, CQuickTillCashPayDlg::kPay) + "|" +
                   static_cast<CUILabel*>(dlg.GetDlgItem(CQuickTillCashPayDlg::kStatus))->GetCaption() + "|" +
                   (dlg.GetDlgItem(CQuickTillCashPayDlg::kPay)->IsWindowEnabled() ? "enabled" : "disabled") + "|" +
                   (dlg.GetDlgItem(CQuickTillCashPayDlg::kOrderLink) ? "link" : "no link") + "|" +
                   (dlg.busy() ? "busy" : "idle");
        };
        PumpMessagesUntil([&] { return Text(dlg, CQuickTillCashPayDlg::kPay) == "打印购物小票"; },
                          std::chrono::seconds(10));
        PumpMessagesFor(std::chrono::milliseconds(50));
        held = state() + "|" + OrderRow("PayState");
        sqlite3_exec(writer, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        PumpMessagesUntil([&] { return !dlg.busy(); }, std::chrono::seconds(10));
        after = state() + "|" + OrderRow("PayState");
    }});
    EXPECT_TRUE(paid);
    EXPECT_EQ(held, "打印购物小票|数据处理中,请稍候....|disabled|link|busy|1;");
    EXPECT_EQ(after, "打印购物小票|交易成功!|enabled|link|idle|4;");
}

// An exit ends the dialog (as Cancel) while its job is out: the payment the
// job made is taken, so the dialog says paid when its modal run returns and
// the window clears its rows. The driver holds the dialog's thread until the
// row is paid, so the job's own word is still queued when the exit comes.
TEST_F(CashRoad, APaymentMadeAfterAnExitEndedTheDialogIsTakenAsPaid) {
    const bool paid = RunToAnExit([&](CQuickTillCashPayDlg& dlg) {
        Press(dlg);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (OrderRow("PayState") != "4;" && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    EXPECT_TRUE(paid);
    EXPECT_EQ(OrderRow("PayState"), "4;");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"1001", "1004"}));
}

// An exit ends the dialog while the front end holds its notice: the window's
// end waits for the payment with the events running (the front end answers
// only once a task the UI thread runs after the modal run has run), and still
// takes the payment.
TEST_F(CashRoad, AnExitWhileTheNoticeIsOutRunsTheEventsAsItWaitsAndTakesThePayment) {
    std::atomic<bool> gaveUp{false};
    bool paid = false, answeredBeforeTheReturn = false;
    {
        CQuickTillCashPayDlg dlg(nullptr);
        dlg.SetAmountText("12.50");
        dlg.SetOrderInsertHead(row);
        dlg.SetOrderRequest(request);
        GateAfterTheRun answer(dlg);
        fe.script("1004", sim::ReplyWith{[gate = answer.gate(), &gaveUp](const sim::RecordedRequest&,
                                                                         const Json::Value& m) {
                      if (gate.wait_for(std::chrono::seconds(10)) != std::future_status::ready) gaveUp = true;
                      return sim::findDefaultReply("1004")->build({}, m, {});
                  }});
        RunOnUiThread([&] {
            Press(dlg);
            ASSERT_TRUE(fe.waitForTransType("1004", std::chrono::seconds(10)));
            answer.Arm();
            EndModalRunsAbove(0);  // what the main window's exit does
        });
        dlg.DoModal();
        answeredBeforeTheReturn = answer.OpenedBeforeTheReturn();
        paid = dlg.m_bPaid;
    }
    EXPECT_TRUE(answeredBeforeTheReturn) << "the dialog's end ran no events while it waited";
    EXPECT_FALSE(gaveUp);
    EXPECT_TRUE(paid);
    EXPECT_EQ(OrderRow("PayState"), "4;");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"1001", "1004"}));
}

// The front end took the notice but the store refused the paid row, then an
// exit ends the dialog: as a leave does, the row is stored once more (never a
// second notice), before the attempt's word came or after it. Refused again,
// it stays unpaid and the log says so, as a leave the cashier confirmed does.
TEST_F(CashRoad, AnExitAfterTheStoreRefusedAnAcceptedPaymentStoresTheRowOnceMore) {
    const struct {
        const char* what;
        int refusals;
        bool exitWhileOut;  // before the refused attempt's word reached the dialog
        const char* row;
        bool paid;
    } cases[] = {
        {"refused once, exit after the attempt's word", 1, false, "4;", true},
        {"refused once, exit while the attempt is out", 1, true, "4;", true},
        {"refused twice", 2, false, "1;", false},
    };
    const std::string db = folder.ctx.m_strAppDir + "client.db";
    std::filesystem::create_directories(folder.ctx.m_strAppDir + "log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from orders; delete from ordergoods;");
        // Each refusal takes one row of its own table, kept as the update fails.
        Exec("create table refusals(n); create trigger refuse_paid before update of PayState on orders "
             "when exists(select 1 from refusals) begin delete from refusals where rowid = "
             "(select min(rowid) from refusals); select raise(fail, 'held'); end;");
        for (int i = 0; i < c.refusals; ++i) Exec("insert into refusals values (1);");
        fe.clearRequests();
        const bool paid = RunToAnExit([&](CQuickTillCashPayDlg& dlg) {
            Press(dlg);
            if (!c.exitWhileOut) {
                PumpMessagesUntil([&] { return !dlg.busy(); }, std::chrono::seconds(30));
                return;
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (StoreRows(db, "select count(*) from refusals") != "0;" && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(OrderRow("PayState"), c.row);
        EXPECT_EQ(StoreRows(db, "select count(*) from refusals"), "0;");
        EXPECT_EQ(Codes(), (std::vector<std::string>{"1001", "1004"}));
        const std::string orderNo = OrderRow("OrderNo");
        const std::string left = "退出时本地订单状态仍未保存为已支付,订单号为:" + orderNo.substr(0, orderNo.size() - 1);
        EXPECT_EQ(LogText().find(left) != std::string::npos, !c.paid);
        Exec("drop trigger refuse_paid; drop table refusals;");
    }
}

// The front end took the notice but the paid row could not be stored: no
// paid state is left on show, the row stays unpaid, and the retry stores the
// row without a second notice.
TEST_F(CashRoad, APaidRowThatCannotBeStoredIsNoSuccessAndTheRetryStoresOnlyTheRow) {
    Exec("create trigger refuse_paid before update of PayState on orders begin select raise(abort, 'held'); end;");
    const auto state = &CashRoad::State;
    std::string failed, failedRow, retried;
    int ticketsAfterFailure = -1;
    const bool paid = Run({[&](CQuickTillCashPayDlg& dlg) { Press(dlg); },
                           [&](CQuickTillCashPayDlg& dlg) {
                               failed = state(dlg);
                               failedRow = OrderRow("PayState");
                               ticketsAfterFailure = dlg.tickets();
                               Exec("drop trigger refuse_paid;");
                               Press(dlg);
                           },
                           [&](CQuickTillCashPayDlg& dlg) { retried = state(dlg); }});
    EXPECT_EQ(failed, "立即付款|交易失败!|收款已通知,本地订单保存失败,请重试|enabled|no link");
    EXPECT_EQ(failedRow, "1;");
    EXPECT_EQ(ticketsAfterFailure, 0);
    EXPECT_TRUE(paid);
    EXPECT_EQ(retried, "打印购物小票|交易成功!||enabled|link");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"1001", "1004"}));
    EXPECT_EQ(OrderRow("PayState"), "4;");
    EXPECT_EQ(core.Calls("do_briskodpos_printticket").size(), 1u);
}

// The order's own row was refused when the order was made: the accepted
// notice then marks nothing paid, which is no success either; the retry
// stores the row, paid, without a second notice.
TEST_F(CashRoad, AnOrderRowRefusedAtItsMakingIsNoSuccessAndTheRetryStoresItPaid) {
    Exec("create trigger refuse_order before insert on orders begin select raise(abort, 'held'); end;");
    std::string failed, failedRow = "unread", retried;
    const bool paid = Run({[&](CQuickTillCashPayDlg& dlg) { Press(dlg); },
                           [&](CQuickTillCashPayDlg& dlg) {
                               failed = State(dlg);
                               failedRow = OrderRow("OrderNo");
                               Exec("drop trigger refuse_order;");
                               Press(dlg);
                           },
                           [&](CQuickTillCashPayDlg& dlg) { retried = State(dlg); }});
    EXPECT_EQ(failed, "立即付款|交易失败!|收款已通知,本地订单保存失败,请重试|enabled|no link");
    EXPECT_EQ(failedRow, "");
    EXPECT_TRUE(paid);
    EXPECT_EQ(retried, "打印购物小票|交易成功!||enabled|link");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"1001", "1004"}));
    EXPECT_EQ(OrderRow("PayState, PayWay, CheckState, amount"), "4|1|1|12.50;");
    EXPECT_EQ(core.Calls("do_briskodpos_printticket").size(), 1u);
}

// Leaving while the front end holds a payment the store does not mark paid
// tries the row once more; still refused, it asks first. Staying keeps the
// retry; leaving keeps the row as the store has it. Never a second notice.
TEST_F(CashRoad, LeavingAnAcceptedPaymentTheStoreDoesNotHoldTriesTheRowOnceMoreAndAsksFirst) {
    const struct {
        const char* what;
        int answer;    // to the question before leaving
        bool refused;  // the paid row still, when leaving
        std::size_t boxes;
        bool left;
        const char* row;
        bool paid;  // at last: after staying, the fixture's own exit stores the row
    } cases[] = {
        {"stored on leaving", IDOK, false, 0, true, "4;", true},
        {"refused, left unpaid", IDOK, true, 1, true, "1;", false},
        {"refused, stayed", IDCANCEL, true, 1, false, "1;", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from orders; delete from ordergoods;");
        Exec("create trigger refuse_paid before update of PayState on orders begin select raise(abort, 'held'); end;");
        fe.clearRequests();
        core.ClearCalls();
        boxes.clear();
        SetMessageBoxHook([&](const MessageBoxCall& b) {
            boxes.push_back(b);
            return c.answer;
        });
        std::string row, stayed;
        bool visible = true;
        std::size_t asked = 99;
        const bool paid = Run({[&](CQuickTillCashPayDlg& dlg) { Press(dlg); },
                               [&](CQuickTillCashPayDlg& dlg) {
                                   if (!c.refused) Exec("drop trigger refuse_paid;");
                                   dlg.SendMessage(WM_COMMAND, CQuickTillCashPayDlg::kExit, 0);
                               },
                               [&](CQuickTillCashPayDlg& dlg) {
                                   visible = dlg.IsWindowVisible();
                                   asked = boxes.size();
                                   row = OrderRow("PayState");
                                   stayed = State(dlg);
                                   if (c.refused) Exec("drop trigger refuse_paid;");
                               }});
        EXPECT_EQ(visible, !c.left);
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(row, c.row);
        ASSERT_EQ(asked, c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes[0].text, "收款已通知,本地订单保存失败,退出后该订单在本地仍为未支付,确定退出吗?");
        }
        if (!c.left) {
            EXPECT_EQ(stayed, "立即付款|交易失败!|收款已通知,本地订单保存失败,请重试|enabled|no link");
        }
        EXPECT_EQ(Codes(), (std::vector<std::string>{"1001", "1004"}));
        EXPECT_EQ(core.Calls("do_briskodpos_printticket").size(), c.paid ? 1u : 0u);
    }
}

// A ticket press while the order's goods cannot be read prints nothing and
// says so; the order is untouched and the next press prints the whole ticket.
TEST_F(CashRoad, ATicketWhoseGoodsCannotBeReadIsNotPrintedAndTheNextPressPrintsIt) {
    const std::string db = folder.ctx.m_strAppDir + "client.db";
    std::string refused, goodsRows, retried;
    int ticketsRefused = -1, ticketsRetried = -1;
    const bool paid = Run({[&](CQuickTillCashPayDlg& dlg) { Press(dlg); },
                           [&](CQuickTillCashPayDlg& dlg) {
                               goodsRows = StoreRows(db, "select * from ordergoods");
                               Exec("alter table ordergoods rename to goods_away");
                               Press(dlg);
                               refused = State(dlg);
                               ticketsRefused = dlg.tickets();
                               Exec("alter table goods_away rename to ordergoods");
                               Press(dlg);
                               retried = State(dlg);
                               ticketsRetried = dlg.tickets();
                           }});
    EXPECT_TRUE(paid);
    EXPECT_EQ(refused, "打印购物小票|交易成功!|打印失败!订单商品读取失败,请重试|enabled|link");
    EXPECT_EQ(ticketsRefused, 1);
    EXPECT_EQ(retried, "打印购物小票|交易成功!||enabled|link");
    EXPECT_EQ(ticketsRetried, 2);
    const auto tickets = core.Calls("do_briskodpos_printticket");
    ASSERT_EQ(tickets.size(), 2u);
    EXPECT_EQ(tickets[0].args, tickets[1].args);
    EXPECT_NE(tickets[1].args.find("金额商品\n"), std::string::npos);
    EXPECT_EQ(OrderRow("PayState"), "4;");
    EXPECT_NE(goodsRows, "");
    EXPECT_EQ(StoreRows(db, "select * from ordergoods"), goodsRows);
}

// A refused notice marks the row failed; the retry sends only the notice.
TEST_F(CashRoad, ARefusedNoticeMarksTheRowAndTheRetryPostsOnlyTheNotice) {
    fe.script("1004", sim::Script{std::string(R"({"RetCode":"01","RetMessage":"通知失败"})"), {}, {}, 200, false, false, 1});
    std::string status, error;
    const bool paid = Run({[&](CQuickTillCashPayDlg& dlg) { Press(dlg); },
         [&](CQuickTillCashPayDlg& dlg) {
             status = static_cast<CUILabel*>(dlg.GetDlgItem(CQuickTillCashPayDlg::kStatus))->GetCaption();
             error = static_cast<CUILabel*>(dlg.GetDlgItem(CQuickTillCashPayDlg::kError))->GetCaption();
             EXPECT_EQ(OrderRow("PayState, b39_respcode, Errmsg"), "1|01|通知失败;");
             EXPECT_TRUE(dlg.GetDlgItem(CQuickTillCashPayDlg::kPay)->IsWindowEnabled());
             Press(dlg);
         }});
    EXPECT_EQ(status, "交易失败!");
    EXPECT_EQ(error, "通知失败");
    EXPECT_TRUE(paid);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"1001", "1004", "1004"}));
    EXPECT_EQ(OrderRow("PayState"), "4;");
}

// A new order's address report waits for the attempt's notice (the two would
// share the link) and goes once, though the notice is refused and sent again.
TEST_F(CashRoad, TheAddressReportGoesOnceAfterTheFirstNotice) {
    std::promise<void> answer;
    auto refuse = std::make_shared<bool>(true);
    fe.script("1004", sim::ReplyWith{[gate = answer.get_future().share(), refuse](const sim::RecordedRequest&,
                                                                              const Json::Value& m) {
        gate.wait_for(std::chrono::seconds(10));
        Json::Value reply = sim::findDefaultReply("1004")->build({}, m, {});
        if (std::exchange(*refuse, false)) {
            reply["RetCode"] = "01";
            reply["RetMessage"] = "通知失败";
        }
        return reply;
    }});
    std::size_t reportsWhileHeld = 99;
    const bool paid = Run({[&](CQuickTillCashPayDlg& dlg) {
                               Press(dlg);
                               ASSERT_TRUE(fe.waitForTransType("1004", std::chrono::seconds(10)));
                               platform::ui::PumpMessagesFor(std::chrono::milliseconds(100));
                               reportsWhileHeld = fe.requestCount("7018");
                               answer.set_value();
                           },
                           [&](CQuickTillCashPayDlg& dlg) { Press(dlg); }});
    EXPECT_TRUE(paid);
    EXPECT_EQ(reportsWhileHeld, 0u);
    ASSERT_TRUE(fe.waitForTransType("7018", std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // room for a second one
    std::vector<std::string> codes;
    std::string report;
    for (const auto& r : fe.requests()) {
        codes.push_back(r.transType);
        if (r.transType == "7018") report = r.message();
    }
    ASSERT_EQ(std::count(codes.begin(), codes.end(), "7018"), 1);
    EXPECT_GT(std::find(codes.begin(), codes.end(), "7018"), std::find(codes.begin(), codes.end(), "1004"));
    const std::string orderNo = OrderRow("OrderNo");
    EXPECT_NE(report.find("\"OrderNo\":\"" + orderNo.substr(0, orderNo.size() - 1) + "\""), std::string::npos) << report;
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
    EXPECT_FALSE(Run({[&](CQuickTillCashPayDlg& dlg) { Press(dlg); }}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "连接失败,请检查本地网络或者稍候再试!");
    EXPECT_EQ(OrderRow("OrderNo"), "") << "no order row without an order";
}
