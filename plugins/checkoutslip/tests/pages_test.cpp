/*
 * Takes the form's pay pages through whole payments and checks what each leaves behind: the
 * order's row in client.db, the calls into the stub core, the front end's requests, the boxes and
 * the pay result. A test scripts the core's answers, sets the host parameters and presses page
 * buttons with WM_COMMAND inside RunForm. Card and wallet sales run on a worker, so drivers wait
 * for their results, while a cash press is finished when SendMessage returns. Bank tests that set
 * a terminal parameter pay an offline order through POSP_Sale; the one for the traditional road
 * orders at the front end and pays through do_brisko_sale.
 */
#include "form_fixture.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/background_requests.h"
#include "base/json_text.h"
#include "base/module_dir.h"
#include "base/order_row_text.h"
#include "checkoutslip/host_parameters.h"
#include "clientdb/client_db.h"
#include "platform/ui/app.h"
#include "platform/ui/quit.h"
#include "testkit/screen_shots.h"

using namespace platform::ui;

namespace {

constexpr const char* kOfflineNo = "P201612270000001";

// The host's order as row text, with PayState 1, the unpaid state that the tests expect after a
// failed sale. Its amount has to agree with the 12.50 that SetUp puts into the other parameters,
// and O1 is read back later as the row's OutOrderNo.
std::string RowText() {
    clientdb::OfflineOrderHead h;
    h.OutOrderNo = "O1";
    h.mid = "898000000000001";
    h.amount = "12.50";
    h.OrderSrc = "C";
    h.PayState = "1";
    return WriteOrderRowText(h);
}

// The result block of a pass-through sale with its UCHER field at byte 223.
std::string ResultBlock(const std::string& ucher) {
    // Counting from 0, 223 spaces put the first character of `ucher` at byte 223. With V123456789
    // the block is 233 characters long and ends with the field.
    return std::string(223, ' ') + ucher;
}

// Adds one host order of 12.50 in all the shapes the pages take it: yuan text, row text, the 1001
// message, the sale's JSON and the fixed-width order info. A test that changes one shape leaves
// the others at 12.50.
class PageFixture : public FormFixture {
protected:
    void SetUp() override {
        // The base goes first, so the order below is laid over the parameters as the base leaves
        // them.
        FormFixture::SetUp();
        Params().entryCodeText = "1";
        Params().totalAmount = "12.50";
        Params().subtotal = "12.50";
        Params().cardFee = "0.00";
        Params().orderRow = RowText();
        Params().orderMessage =
            R"({"AppHead":{"TransType":"1001"},"GoodsData":{"TotalPrice":"000000001250"},"TransData":{}})";
        Params().pospJson = R"({"Amount":"12.50"})";
        // Copies just the twelve digits, without a terminating zero: 12.50 yuan is 1250 fen,
        // padded on the left.
        std::memcpy(Params().orderInfo.totalPrice, "000000001250", 12);
    }
};

}  // namespace

TEST_F(PageFixture, PassThroughSaleIsRecordedPaidWithTheVoucherNumber) {
    SetCounts({{"BankPay", "1"}});
    SetTerminalParam("Z1A00001");
    Params().siblingProduct = true;
    stub->Script("OfflineCreateOrder", 0, kOfflineNo);
    // Result 1 means paid. The voucher number inside the block must end up in the row's VoidNO.
    stub->Script("POSP_Sale", 1, ResultBlock("V123456789"));
    CCertainPayDlg* form = nullptr;
    RunForm([&](CCertainPayDlg& f) {
        form = &f;
        auto* bank = static_cast<CBankCardPayDlg*>(f.PageOf(kPageBank));
        bank->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return bank->resultState() == 1; }));
        EXPECT_TRUE(bank->controlVisible(1093));
        EXPECT_FALSE(bank->controlVisible(IDOK));
        EXPECT_EQ(bank->controlText(1103), "请妥善保管好签购单，谢谢!");
        // The exit button can still be disabled when the result state turns 1, so the press waits
        // for it. The wait itself asserts nothing; if it ran out, endedByPage below would show it.
        WaitFor([&] { return bank->controlEnabled(IDCANCEL); });
        bank->SendMessage(WM_COMMAND, IDCANCEL, 0);  // the exit ends the form as paid
        EXPECT_TRUE(f.endedByPage());
    });
    EXPECT_EQ(OrderValue(kOfflineNo, "PayState"), "4");
    EXPECT_EQ(OrderValue(kOfflineNo, "VoidNO"), "V123456789");
    EXPECT_EQ(OrderValue(kOfflineNo, "Flag"), "1");
    EXPECT_EQ(OrderValue(kOfflineNo, "OrderType"), "N");
    EXPECT_EQ(OrderValue(kOfflineNo, "OutOrderNo"), "O1");
    const auto sale = stub->Calls("POSP_Sale");
    ASSERT_EQ(sale.size(), 1u);
    // The amount goes out twice in fen, once alone and once behind the order number, and once in
    // yuan inside the JSON. That JSON is the host's pospJson with the offline order number put in
    // front.
    EXPECT_EQ(sale[0].args, std::string("op|") + ctx.m_strUrl + "|00000000|898000000000001|12345678|B2&2|000000001250|156|" +
                                kOfflineNo + "/000000001250|{\"OrderNo\":\"" + kOfflineNo + "\",\"Amount\":\"12.50\"}|0");
    // The keep-alive listener is stopped for the sale and started again after it.
    EXPECT_EQ(stub->Calls("StopLitAliv").size(), 1u);
    EXPECT_EQ(stub->Calls("StartLitAliv").size(), 1u);
    EXPECT_TRUE(terminalEvent.IsSet());
    int code = -1;
    EXPECT_TRUE(ReadPayResult(&code));
    EXPECT_EQ(code, 0);
    // An offline order needs no 1001, so the first request, if there is one, may only be the
    // background 7018.
    EXPECT_TRUE(fe->requests().empty() || fe->requests()[0].transType == "7018");
    WaitForBackgroundRequests();
}

TEST_F(PageFixture, ResultNineReversesAndARetryPaysTheSameOrder) {
    SetCounts({{"BankPay", "1"}});
    SetTerminalParam("Z1A00001");
    stub->Script("OfflineCreateOrder", 0, kOfflineNo);
    // Answers are used up in the order they are scripted: the first attempt gets 9, which calls
    // for a reversal, and the retry gets 2, a plain failure without one.
    stub->Script("POSP_Sale", 9);
    stub->Script("POSP_Sale", 2);
    stub->Script("GetPayError", 0, "8888 前置超时");
    RunForm([&](CCertainPayDlg& f) {
        auto* bank = static_cast<CBankCardPayDlg*>(f.PageOf(kPageBank));
        for (int attempt = 0; attempt < 2; ++attempt) {
            bank->SendMessage(WM_COMMAND, IDOK, 0);
            // The call count is waited for before the state. On the second round the state is
            // still 2 from the first attempt, so a wait for the state alone could pass before the
            // new sale has run.
            ASSERT_TRUE(WaitFor([&] { return stub->Calls("POSP_Sale").size() == std::size_t(attempt + 1); }));
            ASSERT_TRUE(WaitFor([&] { return bank->resultState() == 2 && bank->controlEnabled(IDOK); }));
            if (attempt == 0) {
                // After result 9 the row is flagged 4 but remains unpaid. The retry's plain
                // failure puts the flag back to 1, as checked after the form is closed.
                EXPECT_EQ(OrderValue(kOfflineNo, "Flag"), "4");
                EXPECT_EQ(OrderValue(kOfflineNo, "PayState"), "1");
                // The error code is shown with its trailing space inside the brackets.
                EXPECT_EQ(bank->controlText(1079), "[8888 ] 前置超时");
            }
            EXPECT_TRUE(terminalEvent.IsSet());
        }
    });
    EXPECT_EQ(stub->Calls("OfflineCreateOrder").size(), 1u);  // a retry makes no second order
    ASSERT_EQ(stub->Calls("POSP_reverse").size(), 1u);
    // The reversal has to name the same order number and fen amount as the sale it takes back.
    EXPECT_NE(stub->Calls("POSP_reverse")[0].args.find(std::string(kOfflineNo) + "/000000001250"), std::string::npos);
    EXPECT_EQ(OrderValue(kOfflineNo, "Flag"), "1");
    int timeouts = 0;
    // rfind with position 0 tests whether the text starts with the prefix, and each match adds 1.
    // Both attempts must show the box.
    for (const auto& b : boxes) timeouts += b.text.rfind("前置通讯超时", 0) == 0;
    EXPECT_EQ(timeouts, 2);
    int code = -1;
    EXPECT_FALSE(ReadPayResult(&code));
}

// An exit ends the form (as Cancel) while the sale's worker is out: the
// window's end waits for a sale under way, serving the box it still shows,
// and gives up a wait for a terminal another job holds, which has charged
// nothing. Either used to hold the program for good: a plain join against
// the worker's box, or an unlimited wait (here the other job ends after 3 s).
TEST_F(PageFixture, AnExitDuringASaleEndsTheFormWithoutAWaitThatNeverEnds) {
    SetCounts({{"BankPay", "1"}});
    SetTerminalParam("Z1A00001");
    // `sales` and `timeoutBoxes` are the counts expected at the end. The first case reaches the
    // core once and still shows its box; the second gives up its wait, so it makes no sale and
    // shows no box.
    const struct {
        const char* name;
        const char* orderNo;
        bool terminalHeld;
        std::size_t sales, timeoutBoxes;
    } cases[] = {{"a failed sale with its time-out box still to show", "P201612270000011", false, 1, 1},
                 {"a sale waiting for the terminal", "P201612270000012", true, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case never uses its sale answer, and answers left over from one case must not
        // reach another.
        stub->ClearScript();
        stub->ClearCalls();
        stub->Script("OfflineCreateOrder", 0, c.orderNo);
        stub->Script("POSP_Sale", 2);
        stub->Script("GetPayError", 0, "8888 前置超时");
        boxes.clear();
        Params().result = {};
        if (c.terminalHeld) terminalEvent.Clear();  // another terminal job holds it
        std::mutex m;
        std::condition_variable cv;
        bool returned = false;
        // This thread is both the other terminal job and a watchdog. It gives the terminal back
        // when the form has returned or after 3 s, whichever comes first, then allows 5 s more
        // before it declares a deadlock.
        std::thread otherJob([&] {
            std::unique_lock<std::mutex> lock(m);
            const bool early = cv.wait_for(lock, std::chrono::seconds(3), [&] { return returned; });
            terminalEvent.Set();
            // The predicate is tested before sleeping and after each wake-up, so an early notify
            // or a spurious wake-up does no harm.
            if (early || cv.wait_for(lock, std::chrono::seconds(5), [&] { return returned; })) return;
            ADD_FAILURE() << "the form's end and the sale's worker wait for each other";
            // With the form's thread and the worker stuck on each other, nothing could be joined.
            // _Exit ends the process at once without running destructors.
            std::_Exit(1);
        });
        // An ASSERT that fails in the driver leaves only the lambda. The code below still runs, so
        // the other thread is told and joined in that case too.
        RunForm([&](CCertainPayDlg& f) {
            auto* bank = static_cast<CBankCardPayDlg*>(f.PageOf(kPageBank));
            bank->SendMessage(WM_COMMAND, IDOK, 0);
            // A failed sale rests 500 ms before its box.
            ASSERT_TRUE(WaitFor([&] {
                // Each case is caught at its own stage: the held one when the page says it is
                // looking for the terminal, the other when the sale has been called but its box is
                // still to come.
                return c.terminalHeld ? bank->controlText(1103) == "正在查找机具,请稍候....."
                                      : stub->Calls("POSP_Sale").size() == 1;
            }));
            EndModalRunsAbove(0);  // what the main window's exit does
        });
        {
            // The flag changes under the mutex, so the other thread cannot miss it between testing
            // it and going to sleep. The block ends before the notify, so the woken thread finds
            // the mutex free.
            std::lock_guard<std::mutex> lock(m);
            returned = true;
        }
        cv.notify_one();
        otherJob.join();
        EXPECT_EQ(stub->Calls("POSP_Sale").size(), c.sales);
        std::size_t timeouts = 0;
        for (const auto& b : boxes) timeouts += b.text.rfind("前置通讯超时", 0) == 0;
        EXPECT_EQ(timeouts, c.timeoutBoxes);
        // Both cases leave the order's row in place and unpaid.
        EXPECT_EQ(OrderValue(c.orderNo, "PayState"), "1");
        EXPECT_TRUE(terminalEvent.IsSet());
        int code = -1;
        EXPECT_FALSE(ReadPayResult(&code));
    }
}

// An exit ends the form while a card sale that pays is out: the page's own
// report is dropped with its window, so the paid flag and the pay way must
// both come from the worker that made the sale (the cashiers lower the T+0
// quota by the pay way). The driver holds the form's thread until the row is
// paid, so the exit always comes before the page's report is read.
TEST_F(PageFixture, ASalePaidAfterAnExitEndedTheFormReportsItsPayWay) {
    SetTerminalParam("Z1A00001");
    // `payWay` is the code ReadPayResult must give: 0 for the bank card, 2 for the member card and
    // 5 for the wallet. A null `offlineNo` also makes HoldUntilPaid look the order up at the front
    // end.
    const struct {
        const char* name;
        const char* payCount;
        int pageId;
        const char* saleExport;
        const char* offlineNo;  // null: the front end makes the order
        int payWay;
    } cases[] = {{"bank card", "BankPay", kPageBank, "POSP_Sale", "P201612270000013", 0},
                 {"member card", "VIPPay", kPageMember, "do_briskodpos_sale", nullptr, 2},
                 {"wallet", "QSHOUYINPay", kPageWallet, "tans_QSY", nullptr, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This replaces the 12.50 order with one of 20.00 under its own number. The wallet is the
        // last case, so the two before it still pay the fixture's order.
        if (c.pageId == kPageWallet) UseNewOrder("W1");
        SetCounts({{c.payCount, "1"}});
        stub->ClearScript();
        stub->ClearCalls();
        // With no offline number the order is taken from the first 1001 answered. A request left
        // from the member card case would make the wallet case watch the wrong order.
        fe->clearRequests();
        if (c.offlineNo) stub->Script("OfflineCreateOrder", 0, c.offlineNo);
        // The bank page reads a voucher out of a result block, while the other two exports return
        // a card number.
        stub->Script(c.saleExport, 1, c.pageId == kPageBank ? ResultBlock("V1") : "6222029876543210987");
        Params().result = {};
        std::string orderNo;
        RunForm([&](CCertainPayDlg& f) {
            Window* page = f.PageOf(c.pageId);
            ASSERT_NE(page, nullptr);
            page->SendMessage(WM_COMMAND, IDOK, 0);
            orderNo = HoldUntilPaid(c.offlineNo);
            EndModalRunsAbove(0);  // what the main window's exit does
        });
        // Stays empty if the driver stopped at its own assertion, and then the checks on the row
        // would mean nothing.
        ASSERT_FALSE(orderNo.empty());
        EXPECT_EQ(OrderValue(orderNo, "PayState"), "4");
        EXPECT_EQ(stub->Calls(c.saleExport).size(), 1u);
        EXPECT_TRUE(terminalEvent.IsSet());
        int code = -1;
        EXPECT_TRUE(ReadPayResult(&code));
        EXPECT_EQ(code, c.payWay);
    }
    WaitForBackgroundRequests();
}

TEST_F(PageFixture, TraditionalRoadOrdersAtTheFrontEndAndMasksTheCard) {
    SetCounts({{"BankPay", "1"}});
    // The first sale fails and the second pays, so the retry is covered on this road as well.
    stub->Script("do_brisko_sale", 2, "6222029876543210987");
    stub->Script("do_brisko_sale", 1, "6222029876543210987");
    stub->Script("GetPayError", 0, "9999 机具超时");
    RunForm([&](CCertainPayDlg& f) {
        auto* bank = static_cast<CBankCardPayDlg*>(f.PageOf(kPageBank));
        bank->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return bank->resultState() == 2 && bank->controlEnabled(IDOK); }));
        bank->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return bank->resultState() == 1; }));
        // Of the 19 digits the first six and the last four stay, and the nine between become
        // asterisks: 6 + 9 + 4 = 19. The row must hold the same masked text, not the full number.
        EXPECT_EQ(bank->controlText(1080), "622202*********0987");
    });
    const auto orders = fe->requests();
    ASSERT_FALSE(orders.empty());
    EXPECT_EQ(orders[0].transType, "1001");
    Json::Value reply;
    ASSERT_TRUE(ParseJsonText(orders[0].replyJson, reply));
    // The front end gives out the order number on this road, so its reply is the only key to the
    // row.
    const std::string orderNo = reply["CYOrderNo"].asString();
    EXPECT_EQ(OrderValue(orderNo, "PayState"), "4");
    EXPECT_EQ(OrderValue(orderNo, "cardno"), "622202*********0987");
    // The row's PayWay and the code from ReadPayResult are numbered separately: the bank card is 2
    // here but 0 in the pay result.
    EXPECT_EQ(OrderValue(orderNo, "PayWay"), "2");
    const auto sales = stub->Calls("do_brisko_sale");
    ASSERT_EQ(sales.size(), 2u);
    // The paying attempt must pass on the print data from the first order's reply, so the retry
    // goes on with that order.
    EXPECT_NE(sales[1].args.find(reply["PrintData"].asString()), std::string::npos);
    int nineNines = 0;
    for (const auto& b : boxes) nineNines += b.text.rfind("机具通讯超时", 0) == 0;
    EXPECT_EQ(nineNines, 1);
    WaitForBackgroundRequests();
    // The 7018 is sent in the background after the payment, hence the wait of up to 5 s instead of
    // a direct look.
    EXPECT_TRUE(fe->waitForTransType("7018", std::chrono::seconds(5)).has_value());
}

TEST_F(PageFixture, BankCardAmountLimits) {
    SetCounts({{"BankPay", "1"}});
    SetTerminalParam("Z1A00001");
    stub->Script("OfflineCreateOrder", 0, kOfflineNo);
    stub->Script("POSP_Sale", 2);
    const struct {
        const char* total;
        bool starts;
    } cases[] = {{"0.99", false}, {"1.00", true}, {"500000", true}, {"500000.01", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        stub->ClearCalls();
        boxes.clear();
        // Only the total changes. The order row and messages stay at 12.50, so the limits are
        // shown to be checked against this parameter.
        Params().totalAmount = c.total;
        RunForm([&](CCertainPayDlg& f) {
            auto* bank = static_cast<CBankCardPayDlg*>(f.PageOf(kPageBank));
            bank->SendMessage(WM_COMMAND, IDOK, 0);
            if (c.starts) {
                ASSERT_TRUE(WaitFor([&] { return bank->resultState() == 2 && bank->controlEnabled(IDOK); }));
            }
        });
        EXPECT_EQ(stub->Calls("POSP_Sale").size(), c.starts ? 1u : 0u);
        if (!c.starts) {
            ASSERT_FALSE(boxes.empty());
            // The last box is taken because the form may already have shown others while starting.
            // Either limit's text is accepted here, whichever bound was crossed.
            EXPECT_TRUE(boxes.back().text.rfind("您好,单笔交易金额不能低于", 0) == 0 ||
                        boxes.back().text.rfind("合计金额已超过50万", 0) == 0);
        }
    }
}

TEST_F(PageFixture, TheSaleWaitsForTheTerminalEventAndGivesItBack) {
    SetCounts({{"BankPay", "1"}});
    SetTerminalParam("Z1A00001");
    stub->Script("OfflineCreateOrder", 0, kOfflineNo);
    stub->Script("POSP_Sale", 1, ResultBlock("V1"));
    terminalEvent.Clear();  // another terminal job holds it
    RunForm([&](CCertainPayDlg& f) {
        auto* bank = static_cast<CBankCardPayDlg*>(f.PageOf(kPageBank));
        bank->SendMessage(WM_COMMAND, IDOK, 0);
        // Gives the worker 300 ms in which it could wrongly start the sale, while the page's own
        // messages keep running so its status text can appear.
        PumpMessagesFor(std::chrono::milliseconds(300));
        EXPECT_TRUE(stub->Calls("POSP_Sale").empty());
        EXPECT_EQ(bank->controlText(1103), "正在查找机具,请稍候.....");
        terminalEvent.Set();
        ASSERT_TRUE(WaitFor([&] { return bank->resultState() == 1; }));
        // By the time the page reports the payment, the terminal must already be free for the next
        // job.
        EXPECT_TRUE(terminalEvent.IsSet());
        // The reprint takes the terminal as well.
        terminalEvent.Clear();
        stub->Script("POSP_RePrint", 1);
        bank->SendMessage(WM_COMMAND, 1093, 0);
        PumpMessagesFor(std::chrono::milliseconds(200));
        EXPECT_TRUE(stub->Calls("POSP_RePrint").empty());
        terminalEvent.Set();
        // State 3 stands for a finished reprint, so this wait cannot be satisfied by the sale's
        // earlier state of 1.
        ASSERT_TRUE(WaitFor([&] { return bank->resultState() == 3; }));
        EXPECT_EQ(bank->controlText(1103), "打印成功!");
        // A finished reprint must give back the reprint, ticket and exit buttons together, or the
        // cashier would be left without a way on.
        EXPECT_TRUE(bank->controlEnabled(1093) && bank->controlEnabled(2013) && bank->controlEnabled(IDCANCEL));
    });
    EXPECT_TRUE(terminalEvent.IsSet());
}

TEST_F(PageFixture, MissingOfflineOrderOrReprintExportLeavesNoStuckPage) {
    SetCounts({{"BankPay", "1"}});
    SetTerminalParam("Z1A00001");
    // A result other than 0, and no order number: the sale has nothing to run on and must stop
    // before it reaches the core.
    stub->Script("OfflineCreateOrder", 5);
    RunForm([&](CCertainPayDlg& f) {
        auto* bank = static_cast<CBankCardPayDlg*>(f.PageOf(kPageBank));
        bank->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return bank->resultState() == 2; }));
        EXPECT_TRUE(bank->controlEnabled(IDOK));
        EXPECT_TRUE(bank->controlEnabled(IDCANCEL));
        // A busy count left above 0 would keep the tabs locked even though the buttons are enabled
        // again.
        EXPECT_EQ(bank->m_nBusy.load(), 0);
    });
    EXPECT_TRUE(stub->Calls("POSP_Sale").empty());
    bool boxed = false;
    // Looks through all the boxes, since others may have been shown before or after this one.
    for (const auto& b : boxes) boxed |= b.text == "脱机订单生成失败";
    EXPECT_TRUE(boxed);
}

TEST_F(PageFixture, MemberCardSaleRecordsFlagTwo) {
    SetCounts({{"VIPPay", "1"}});
    // The first sale fails without any error text scripted; the second pays, so one run covers
    // both the error line and the retry.
    stub->Script("do_briskodpos_sale", 2);
    stub->Script("do_briskodpos_sale", 1, "6222029876543210987");
    Params().siblingProduct = true;
    RunForm([&](CCertainPayDlg& f) {
        auto* member = static_cast<CMemberCardPayDlg*>(f.PageOf(kPageMember));
        EXPECT_EQ(member->controlText(1090), "￥12.50");
        member->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return member->resultState() == 2 && member->controlEnabled(IDOK); }));
        // An empty error code and text are shown as "(null)".
        EXPECT_EQ(member->controlText(34802), "[(null)] (null)");
        member->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return member->resultState() == 1; }));
        member->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Json::Value reply;
    // at(0) throws on an empty list, so a missing order request fails the test here instead of
    // reading past the end.
    ASSERT_TRUE(ParseJsonText(fe->requests().at(0).replyJson, reply));
    const std::string orderNo = reply["CYOrderNo"].asString();
    EXPECT_EQ(OrderValue(orderNo, "Flag"), "2");
    EXPECT_EQ(OrderValue(orderNo, "PayState"), "4");
    EXPECT_EQ(stub->Calls("do_briskodpos_sale").size(), 2u);
    EXPECT_EQ(stub->Calls("StartLitAliv").size(), 2u);  // after every sale
    EXPECT_EQ(fe->requests().size() >= 1 && fe->requests()[0].transType == "1001", true);
    int code = -1;
    EXPECT_TRUE(ReadPayResult(&code));
    EXPECT_EQ(code, 2);
    WaitForBackgroundRequests();
}

TEST_F(PageFixture, CashFilterChangeReportAndTicket) {
    SetCounts({{"CashPay", "1"}});
    stub->Script("do_briskodpos_printticket", 1);
    // This reply refuses the first 1004 with the text that the page must show. The next 1004 is
    // accepted.
    fe->script("1004", sim::Script{std::string(R"({"RetCode":"01","RetMessage":"忙"})"), {}, {}, 200, false, false, 1});
    RunForm([&](CCertainPayDlg& f) {
        auto* cash = static_cast<CCashPayDlg*>(f.PageOf(kPageCash));
        Window* edit = cash->GetDlgItem(34510);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetWindowText(), "12.50");
        EXPECT_EQ(cash->controlText(34815), "0.00");
        const struct {
            const char* typed;
            const char* shown;
        } cases[] = {{"1.2.3", "1.23"}, {"0012", "12"}, {"12a", "12"}, {"20", "20"}};
        for (const auto& c : cases) {
            edit->SetWindowText(c.typed);
            // The corrected text is read only after the queued messages have run.
            PumpMessages();
            EXPECT_EQ(edit->GetWindowText(), c.shown) << c.typed;
        }
        // The change is what was received less the total: 20 - 12.50 = 7.50.
        EXPECT_EQ(cash->controlText(34815), "7.50");
        edit->SetWindowText("600000");
        PumpMessages();
        // An amount above the limit puts the last accepted text back, so the ticket further down
        // still prints 20 received and 7.50 change.
        EXPECT_EQ(edit->GetWindowText(), "20");
        EXPECT_EQ(boxes.back().text, "实收金额应该为0至500000之间的数,请检查输入是否正确.");
        // A refused report: the pay button comes back; the next settling posts 1004 only.
        cash->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(cash->controlText(1079), "忙");
        EXPECT_TRUE(cash->controlEnabled(IDOK));
        cash->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(cash->controlText(1103), "交易成功!");
        cash->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    std::vector<std::string> types;
    // A 7018 comes from the background at no fixed moment, so it is left out of the expected
    // sequence.
    for (const auto& r : fe->requests())
        if (r.transType != "7018") types.push_back(r.transType);
    // One 1001 and two 1004: the press after the refusal reports the existing order again and
    // makes no new one.
    EXPECT_EQ(types, (std::vector<std::string>{"1001", "1004", "1004"}));
    Json::Value report;
    std::string orderNo;
    for (const auto& r : fe->requests())
        if (r.transType == "1004") {
            // Each 1004 overwrites the one before, so `report` ends up as the last report, the
            // accepted one.
            ASSERT_TRUE(ParseJsonText(r.message(), report));
        }
    // The report carries plain fen without padding, unlike the twelve-digit total in the 1001
    // message.
    EXPECT_EQ(report["Amount"].asString(), "1250");
    EXPECT_EQ(report["CYInstNo"].asString(), "00000000");
    EXPECT_EQ(report["CYMerchNo"].asString(), "898000000000001");
    EXPECT_EQ(report["PaymentType"].asString(), "现金");
    EXPECT_EQ(report["TransKind"].asString(), "消费");
    EXPECT_EQ(report["PayChannel"].asString(), "收银机");
    EXPECT_EQ(report["UserName"].asString(), "op");
    orderNo = report["CYOrderNo"].asString();
    EXPECT_EQ(OrderValue(orderNo, "PayState"), "4");
    EXPECT_EQ(OrderValue(orderNo, "PayWay"), "1");
    const auto tickets = stub->Calls("do_briskodpos_printticket");
    ASSERT_EQ(tickets.size(), 1u);
    // The ticket has to show the cash handed over, not the 12.50 due.
    EXPECT_NE(tickets[0].args.find("实收 RMB：20"), std::string::npos);
    EXPECT_NE(tickets[0].args.find("找零 RMB：7.50"), std::string::npos);
    int code = -1;
    EXPECT_TRUE(ReadPayResult(&code));
    EXPECT_EQ(code, 1);
    WaitForBackgroundRequests();
}

// The front end took the cash notice but the store does not hold the order
// as paid (its paid mark refused, or its row refused at its making): no
// success is shown and no ticket printed; the next press stores the row and
// its mark without a second notice.
class UnstoredCash : public PageFixture {
protected:
    // Pays once while a trigger refuses the write, then again with the trigger gone. `refuse` must
    // create a trigger named refuse, because the helper drops it by that name. `rowAfterFailure`
    // is the PayState expected in between: 1 for a row that is stored but unpaid, ? where no row
    // exists.
    void PayWhileRefused(const char* refuse, const char* rowAfterFailure) {
        SetCounts({{"CashPay", "1"}});
        stub->Script("do_briskodpos_printticket", 1);
        ExecStore(refuse);
        std::string failedStatus, failedError, failedRow;
        bool payEnabled = false;
        // A start value that cannot pass the later check for 0, so a driver that stops early is
        // not taken for one that printed nothing.
        std::size_t ticketsAfterFailure = 99;
        RunForm([&](CCertainPayDlg& f) {
            auto* cash = static_cast<CCashPayDlg*>(f.PageOf(kPageCash));
            cash->SendMessage(WM_COMMAND, IDOK, 0);
            failedStatus = cash->controlText(1103);
            failedError = cash->controlText(1079);
            payEnabled = cash->controlEnabled(IDOK);
            ticketsAfterFailure = stub->Calls("do_briskodpos_printticket").size();
            // The order number is read from the front end's 1004 and not from the store, since in
            // one of the cases the store has no row yet.
            Json::Value report;
            for (const auto& r : fe->requests())
                if (r.transType == "1004") {
                    ASSERT_TRUE(ParseJsonText(r.message(), report));
                }
            failedRow = OrderValue(report["CYOrderNo"].asString(), "PayState");
            // From here on the store accepts writes, so the second press can put right what the
            // first left undone.
            ExecStore("drop trigger refuse;");
            cash->SendMessage(WM_COMMAND, IDOK, 0);
            EXPECT_EQ(cash->controlText(1103), "交易成功!");
            EXPECT_EQ(cash->controlText(1079), "");
            EXPECT_EQ(OrderValue(report["CYOrderNo"].asString(), "PayState"), "4");
            cash->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(failedStatus, "交易失败!");
        EXPECT_EQ(failedError, "收款已通知,本地订单保存失败,请重试");
        EXPECT_TRUE(payEnabled);
        EXPECT_EQ(failedRow, rowAfterFailure);
        EXPECT_EQ(ticketsAfterFailure, 0u);
        std::vector<std::string> types;
        for (const auto& r : fe->requests())
            if (r.transType != "7018") types.push_back(r.transType);
        // Two presses, but one order and one notice: the front end must not be told of the same
        // cash twice.
        EXPECT_EQ(types, (std::vector<std::string>{"1001", "1004"}));
        // The single ticket belongs to the second press, as none had been printed after the first.
        EXPECT_EQ(stub->Calls("do_briskodpos_printticket").size(), 1u);
        int code = -1;
        EXPECT_TRUE(ReadPayResult(&code));
        EXPECT_EQ(code, 1);
        WaitForBackgroundRequests();
    }
};

TEST_F(UnstoredCash, APaidMarkTheStoreRefusesIsNoSuccessAndTheRetryStoresIt) {
    // The trigger fires only on updates of PayState. The row itself is inserted, so it is there as
    // unpaid and the retry has only to mark it.
    PayWhileRefused("create trigger refuse before update of PayState on orders begin select raise(abort, 'held'); end;",
                    "1");
}

TEST_F(UnstoredCash, AnOrderRowTheStoreRefusedIsNoSuccessAndTheRetryStoresIt) {
    // Here the insert itself is refused, so the order has no row at all. The retry must first
    // store the row and then mark it paid.
    PayWhileRefused("create trigger refuse before insert on orders begin select raise(abort, 'held'); end;", "?");
}

// Leaving the page while the front end holds a payment the store does not
// mark paid tries the row once more; still refused, it asks first. Staying
// keeps the page; leaving keeps the row as the store has it. One notice.
TEST_F(UnstoredCash, LeavingAnAcceptedPaymentTheStoreDoesNotHoldTriesTheRowOnceMoreAndAsksFirst) {
    SetCounts({{"CashPay", "1"}});
    stub->Script("do_briskodpos_printticket", 1);
    const std::string question = "收款已通知,本地订单保存失败,退出后该订单在本地仍为未支付,确定退出吗?";
    // `boxes` counts only the question before leaving. In the first case the last try stores the
    // payment, so nothing is asked, the row becomes 4 and the ticket is printed. In the other two
    // the row stays at 1, and the answer alone decides whether the page is left.
    const struct {
        const char* what;
        int answer;    // to the question before leaving
        bool refused;  // the paid mark still, when leaving
        std::size_t boxes;
        bool left;
        const char* row;
        bool paid;
    } cases[] = {
        {"stored on leaving", IDOK, false, 0, true, "4", true},
        {"refused, left unpaid", IDOK, true, 1, true, "1", false},
        {"refused, stayed", IDCANCEL, true, 1, false, "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case. The driver drops it again on either path, as a second trigger
        // of the same name could not be created.
        ExecStore("create trigger refuse before update of PayState on orders begin select raise(abort, 'held'); end;");
        // CreatedOrderNo takes the first 1001 answered, so requests of the case before would give
        // it the wrong order.
        fe->clearRequests();
        stub->ClearCalls();
        boxes.clear();
        // Answers every box of the case alike, not just the question.
        boxAnswer = [&](const MessageBoxCall&) { return c.answer; };
        Params().result = {};
        std::string orderNo, row;
        bool left = false;
        std::size_t asked = 99;
        RunForm([&](CCertainPayDlg& f) {
            auto* cash = static_cast<CCashPayDlg*>(f.PageOf(kPageCash));
            cash->SendMessage(WM_COMMAND, IDOK, 0);
            orderNo = CreatedOrderNo();
            // Dropped between the two presses: the payment has failed to be stored, but the extra
            // try on leaving will succeed.
            if (!c.refused) ExecStore("drop trigger refuse;");
            cash->SendMessage(WM_COMMAND, IDCANCEL, 0);
            // Read before the driver returns, because RunForm then closes a form that is still
            // open.
            left = f.endedByPage();
            asked = std::size_t(std::count_if(boxes.begin(), boxes.end(),
                                              [&](const MessageBoxCall& b) { return b.text == question; }));
            // The row is read while the trigger is still in force, so it shows what the exit
            // itself left in the store.
            row = OrderValue(orderNo, "PayState");
            if (c.refused) ExecStore("drop trigger refuse;");
        });
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(asked, c.boxes);
        std::vector<std::string> types;
        for (const auto& r : fe->requests())
            if (r.transType != "7018") types.push_back(r.transType);
        EXPECT_EQ(types, (std::vector<std::string>{"1001", "1004"}));
        EXPECT_EQ(stub->Calls("do_briskodpos_printticket").size(), c.paid ? 1u : 0u);
        // Only a payment held by the store counts as paid for the host, even though the front end
        // took the notice in all three cases. The code is not needed, so null is passed.
        EXPECT_EQ(ReadPayResult(nullptr), c.paid);
        WaitForBackgroundRequests();
    }
}

// A ticket press while the order's goods cannot be read prints nothing and
// says so on the page's error line; the order is untouched and the next
// press prints the whole ticket and clears the line.
TEST_F(PageFixture, ATicketWhoseGoodsCannotBeReadIsNotPrintedAndTheNextPressPrintsIt) {
    SetCounts({{"CashPay", "1"}, {"BankPay", "1"}, {"VIPPay", "1"}, {"QSHOUYINPay", "1"}});
    stub->Script("do_briskodpos_printticket", 1);
    StoreOrderWithGoods("P7");
    const struct {
        const char* what;
        // `press` is the button that prints the ticket and `errorLine` the control that shows the
        // failure. Both differ by page: cash prints with 1093, which on the bank page is the
        // reprint.
        int page, press, errorLine;
    } cases[] = {
        {"cash", kPageCash, 1093, 1079},
        {"bank card", kPageBank, 2013, 1079},
        {"member card", kPageMember, 2013, 34802},
        {"wallet", kPageWallet, 2013, 1079},
    };
    RunForm([&](CCertainPayDlg& f) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            CPayPage* page = f.PageOf(c.page);
            ASSERT_NE(page, nullptr);
            // The form does not have to have made the windows of pages not yet visited, and the
            // presses below need one.
            if (!page->IsWindow()) page->CreateModeless();
            // Pointing the page at the stored order lets the ticket be printed without a payment
            // first.
            page->m_strOrderNo = "P7";
            // Calls add up over the four pages, so each case compares with its own starting count.
            const auto before = stub->Calls("do_briskodpos_printticket").size();
            // With the table renamed, reading the goods fails while the orders table stays
            // readable. An order without goods would be a different case: there the read succeeds
            // with no lines.
            ExecStore("alter table ordergoods rename to goods_away");
            page->SendMessage(WM_COMMAND, WParam(c.press), 0);
            EXPECT_EQ(page->controlText(c.errorLine), "打印失败!订单商品读取失败,请重试");
            EXPECT_EQ(stub->Calls("do_briskodpos_printticket").size(), before);
            ExecStore("alter table goods_away rename to ordergoods");
            page->SendMessage(WM_COMMAND, WParam(c.press), 0);
            EXPECT_EQ(page->controlText(c.errorLine), "");
            const auto tickets = stub->Calls("do_briskodpos_printticket");
            ASSERT_EQ(tickets.size(), before + 1);
            // The goods line must be on the ticket, which shows that the second press read the
            // goods afresh.
            EXPECT_NE(tickets.back().args.find("苹果\n"), std::string::npos);
        }
    });
    CClientDb store;
    ASSERT_TRUE(store.Open(ctx.m_strAppDir + "client.db"));
    EXPECT_EQ(store.CountRows("ordergoods", clientdb::sql::Condition::Eq("OrderNo", "P7")), 1);
    // After four failed presses and four printed tickets, the order and its goods line are still
    // there exactly once.
    EXPECT_EQ(OrderRows("P7"), 1);
}

TEST_F(PageFixture, AnExceptionInTheSaleGivesTheTerminalBackAndThePayButton) {
    SetCounts({{"BankPay", "1"}});
    SetTerminalParam("Z1A00001");
    // Declared outside the driver so that the library stays loaded for as long as the form and its
    // worker can call into it.
    platform::Module throwing;
    ASSERT_EQ(throwing.Load(THROWING_CORE), platform::ModuleError::Ok);
    Params().paymentLibrary = throwing.handle();
    RunForm([&](CCertainPayDlg& f) {
        auto* bank = static_cast<CBankCardPayDlg*>(f.PageOf(kPageBank));
        bank->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return bank->resultState() == 2 && bank->controlEnabled(IDOK); }));
        EXPECT_TRUE(bank->controlEnabled(IDCANCEL));
        // The status line is cleared, so the page no longer claims that something is in progress.
        EXPECT_EQ(bank->controlText(1103), "");
    });
    // The exception must not skip the release of the terminal, or every later sale would wait for
    // it.
    EXPECT_TRUE(terminalEvent.IsSet());
    bool boxed = false;
    for (const auto& b : boxes) boxed |= b.text == "通讯失败，请重试!";
    EXPECT_TRUE(boxed);
    // The module is unloaded with its local variable at the end of the test, so the host parameter
    // must not keep the handle.
    Params().paymentLibrary = nullptr;
    WaitForBackgroundRequests();
}

// The help spot is a picture, not a text, and the help picture shows only while the pointer is over it.
TEST_F(PageFixture, TheHelpPictureShowsWhileThePointerIsOverTheHelpSpot) {
    // The pictures have to be in place, and the module folder pointed at them, before the form is
    // built, or the spot would have nothing to load.
    testkit::ShipPictures(dir.path(), {"checkoutslip"});
    SetModuleDirOverride(dir.str());
    SetCounts({{"BankPay", "1"}});
    RunForm([&](CCertainPayDlg& f) {
        auto* bank = static_cast<CBankCardPayDlg*>(f.PageOf(kPageBank));
        auto* spot = dynamic_cast<CPictureCtrl*>(bank->GetDlgItem(2012));
        ASSERT_NE(spot, nullptr);
        EXPECT_TRUE(spot->IsLoaded());
        EXPECT_EQ(spot->GetWindowText(), "");
        Rect r = spot->GetWindowRect();
        // The mouse message carries positions relative to the page, while GetWindowRect gives
        // screen positions.
        bank->ScreenToClient(r);
        const struct {
            // The first point lies inside the spot and the second outside, below and to the left.
            // The third is the last pixel inside, since right and bottom are exclusive, and shows
            // that the picture comes back after being hidden.
            Point at;
            bool shown;
        } moves[] = {{{r.left + 5, r.top + 5}, true}, {{r.left - 5, r.bottom + 5}, false}, {{r.right - 1, r.bottom - 1}, true}};
        for (const auto& m : moves) {
            bank->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(m.at.x, m.at.y));
            EXPECT_EQ(bank->controlVisible(35341), m.shown) << m.at.x << "," << m.at.y;
        }
    });
    // The override outlasts the test, so it is cleared; other tests must not look for pictures in
    // this one's temporary folder.
    SetModuleDirOverride("");
}
