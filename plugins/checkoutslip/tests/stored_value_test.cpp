// The stored-value pages: the marketing price, the member service's cards,
// the card read under the terminal event and the balance and points payments.

#include "form_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/background_requests.h"
#include "base/json_text.h"
#include "base/order_row_text.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/order_step.h"
#include "checkoutslip/stored_value.h"
#include "checkoutslip/stored_value_pages.h"
#include "platform/ui/app.h"
#include "platform/ui/quit.h"
#include "sim/member_services.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

// The lengths matter: 18 characters for a card and 11 for a phone are the two that the lookup page
// accepts. On screen and in the store the card becomes 860012********7890, its first six and last
// four digits.
constexpr const char* kCard = "860012340000567890";
constexpr const char* kPhone = "13900001111";

TEST(StoredValueRules, AmountsBodiesRepliesAndTotals) {
    // Amounts travel as fen padded with zeros to twelve digits: 12.34 yuan is 1234 fen, and
    // 500000.00 is 50000000.
    for (const auto& [in, out] : {std::pair<const char*, const char*>{"0.01", "000000000001"},
                                  {"500000.00", "000050000000"},
                                  {"12.34", "000000001234"}})
        EXPECT_EQ(YuanTextFen12(in), out) << in;

    // The mac signs the body exactly as sent, empty fields and encoded values included.
    const std::string body = MarketingBody("86&00 1", "898000000000001", "12.34", "Kx9z");
    const auto mac = body.find("&r9_mac=");
    ASSERT_NE(mac, std::string::npos);
    EXPECT_EQ(body.substr(0, mac),
              "r0_cardno=86%2600%201&r1_merchno=898000000000001&r2_amount=000000001234&r3_transtype=1&r4_result=&"
              "r5_afteramount=&r6_jfen=&r7_name=&r8_property=");
    // The marker "&r9_mac=" is eight characters long, so the mac starts at mac + 8. It is the MD5
    // of everything before the marker with the key appended, so changing the order or encoding of
    // a field changes it too.
    EXPECT_EQ(body.substr(mac + 8), sim::MemberServices::md5Hex(body.substr(0, mac) + "Kx9z"));
    EXPECT_EQ(MemberQueryBody("898000000000001", "139 0&1"), "merchno=898000000000001&phone=139%200%261");

    // A bare code such as "04" means that nothing was found, whereas "[]" is a valid answer with
    // no cards. In the last row " 0 " is trimmed and can be ticked; "1" and the unknown "9"
    // cannot.
    const struct {
        const char* reply;
        bool found;
        std::vector<bool> tickable;
    } replies[] = {{"01", false, {}},
                   {"04", false, {}},
                   {"[]", true, {}},
                   {"not json", false, {}},
                   {R"([{"cardNo":"1","acc_status":" 0 "},{"cardNo":"2","acc_status":"1"},{"cardNo":"3","acc_status":"9"}])",
                    true,
                    {true, false, false}}};
    for (const auto& c : replies) {
        SCOPED_TRACE(c.reply);
        const MemberReply r = ParseMemberReply(c.reply);
        EXPECT_EQ(r.found, c.found);
        ASSERT_EQ(r.cards.size(), c.tickable.size());
        for (std::size_t i = 0; i < r.cards.size(); ++i) EXPECT_EQ(r.cards[i].tickable, c.tickable[i]);
    }

    // The total is set in place: the members keep their order.
    EXPECT_EQ(SetTotalPrice(R"({"Z":1,"GoodsData":{"b":"x","TotalPrice":"000000001250"},"A":2})", "000000001500"),
              std::optional<std::string>(R"({"Z":1,"GoodsData":{"b":"x","TotalPrice":"000000001500"},"A":2})"));
    // The new value may be longer than the old one, and the spaces around the colon stay as they
    // were.
    EXPECT_EQ(SetTotalPrice(R"({"TotalPrice" : "12"})", "000000000100"),
              std::optional<std::string>(R"({"TotalPrice" : "000000000100"})"));
    // A total that is not a quoted string, or is absent, gives no result instead of a changed or
    // added member.
    EXPECT_FALSE(SetTotalPrice("{\"TotalPrice\":12", "000000000100"));
    EXPECT_FALSE(SetTotalPrice(R"({"GoodsData":{}})", "000000000100"));
}

// Adds a member service to the form fixture, with two cards for one phone: the first can pay and
// the second is reported lost. The order is opened with stored value as its pay way, so the form
// starts on the lookup page.
class StoredValueFixture : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        members = std::make_unique<sim::MemberServices>();
        members->addCard({kPhone, kCard, "张三", "300.00", "120", "0"});
        members->addCard({kPhone, "860012340000999999", "张三", "0.00", "0", "1"});
        // The address is known once the service has been constructed, so it can be put into the
        // context only now.
        ctx.m_strFormsDown = members->baseUrl();
        // The extra Name member follows the total in the order message, which lets a test see that
        // the total was replaced where it stood.
        UseNewOrder("S1", R"(,"Name":"x")");
        SetCounts({{"StoredvalueNocardPay", "5"}});
        Params().hostContext = &ctx;
    }
    void TearDown() override {
        // Requests still running may use what the base fixture is about to take down, so they are
        // waited for first.
        WaitForBackgroundRequests();
        FormFixture::TearDown();
    }
    // The chooser has no tab: the test shows it where the lookup stands.
    static CPayshczktypedlg* Chooser(CCertainPayDlg& f) {
        auto* c = static_cast<CPayshczktypedlg*>(f.PageOf(kPagePrepaidChooser));
        CPayPage* lookup = f.PageOf(kPagePrepaidLookup);
        // The order's data is handed over before the window is created, as the chooser is not
        // reached through the tabs here and takes what it needs from the lookup page.
        c->m_strSubtotal = lookup->m_strSubtotal;
        c->m_strOrderMessage = lookup->m_strOrderMessage;
        c->m_strOrderRow = lookup->m_strOrderRow;
        c->m_nEntryCode = lookup->m_nEntryCode;
        if (!c->IsWindow()) c->CreateModeless();
        lookup->HidePage();
        Rect r = lookup->GetWindowRect();
        // GetWindowRect gives screen coordinates, while a child window is moved in those of its
        // parent, so the rectangle is converted first.
        f.tabStrip().ScreenToClient(r);
        c->MoveWindow(r);
        c->ShowWindow(SW_SHOW);
        return c;
    }
    // Picks the order requests out of all the traffic that the front end recorded, so a test can
    // count how many orders were really created.
    std::vector<sim::RecordedRequest> OrdersSent() {
        std::vector<sim::RecordedRequest> out;
        for (const auto& r : fe->requests())
            if (r.transType == "1001") out.push_back(r);
        return out;
    }
    std::unique_ptr<sim::MemberServices> members;
};

}  // namespace

TEST_F(StoredValueFixture, MarketingAnswersAndTheirReports) {
    // The outcomes separate a refusal with a text from one that stays silent, and a reply that is
    // not JSON from none at all. Of the failures only "03" carries a text for the cashier here.
    const struct {
        std::optional<std::string> reply;
        MarketingAnswer::Outcome outcome;
        const char* text;
    } cases[] = {
        {std::string(R"({"r4_result":"00","r5_afteramount":"12345","r6_jfen":"12","r7_name":"套餐","r8_property":"金卡"})"),
         MarketingAnswer::Outcome::Ok, ""},
        {std::string(R"({"r4_result":"03"})"), MarketingAnswer::Outcome::Refused, "MD5校验错误"},
        {std::string(R"({"r4_result":"05"})"), MarketingAnswer::Outcome::Silent, ""},
        {std::string("<html>"), MarketingAnswer::Outcome::NotJson, ""},
        {std::nullopt, MarketingAnswer::Outcome::NoAnswer, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.value_or("(none)"));
        members->clearScripts();
        members->script("algdate", c.reply);
        const MarketingAnswer a = ExchangeMarketing(members->baseUrl(), kCard, "898000000000001", "137.17", true);
        EXPECT_EQ(a.outcome, c.outcome);
        EXPECT_EQ(a.text, c.text);
        if (c.outcome == MarketingAnswer::Outcome::Ok) {
            // The service answers in fen without padding: "12345" becomes 123.45.
            EXPECT_EQ(a.quote.receivable, "123.45");
            EXPECT_EQ(a.quote.grade, "金卡");
        }
    }
    // Unscripted, the service checks the mac under its key: the product's default key matches it.
    members->clearScripts();
    // The simulated service takes a tenth off, so 20.00 comes back as 18.00. The amount itself was
    // sent as 000000002000.
    EXPECT_EQ(ExchangeMarketing(members->baseUrl(), kCard, "898000000000001", "20.00", false).quote.receivable, "18.00");
    const auto sent = members->requests().back();
    EXPECT_TRUE(sent.macOk);
    EXPECT_EQ(sent.fields.at("r2_amount"), "000000002000");
}

// The card read takes the terminal event on every way and gives it back exactly then.
TEST_F(StoredValueFixture, TheCardReadHoldsTheTerminalEventOnEveryWay) {
    platform::Module throwing;
    ASSERT_EQ(throwing.Load(THROWING_CORE), platform::ModuleError::Ok);
    Params().siblingProduct = true;
    // The four ways end differently: a card, an error code, a library without the function and one
    // that throws. Only the first may lead to the balance page; the others show control 1174
    // instead.
    const struct {
        const char* name;
        void* library;
        int result;
        bool priced;
    } cases[] = {{"read", core.handle(), 1, true},
                 {"refused", core.handle(), -3, false},
                 {"missing export", nullptr, 0, false},
                 {"exception", throwing.handle(), 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the form opens, so the whole run of this row works with the same library.
        Params().paymentLibrary = c.library;
        stub->ClearScript();
        stub->ClearCalls();
        stub->Script("do_CardIn", c.result, kCard);
        RunForm([&](CCertainPayDlg& f) {
            CPayshczktypedlg* chooser = Chooser(f);
            chooser->SendMessage(WM_COMMAND, 1100, 0);
            // The read runs in the background and readState stays 0 until it ends, with 1 for a
            // card that was read and 2 for a failure of whatever kind.
            ASSERT_TRUE(WaitFor([&] { return chooser->readState() != 0; }));
            EXPECT_EQ(chooser->readState(), c.priced ? 1 : 2);
            // The result of this wait is not used, since the two checks below report which window
            // is missing.
            WaitFor([&] { return c.priced ? chooser->balancePage().IsWindowVisible() : chooser->controlVisible(1174); });
            EXPECT_EQ(chooser->balancePage().IsWindowVisible(), c.priced);
            EXPECT_EQ(chooser->controlVisible(1174), !c.priced);
            // Checked while the form is still open: the event has to be free again when the read
            // ends, not just when the form closes.
            EXPECT_TRUE(terminalEvent.IsSet());
            if (c.priced) {
                EXPECT_EQ(chooser->balancePage().controlText(15015), "860012********7890");
            }
        });
        const auto reads = stub->Calls("do_CardIn");
        // The throwing library is a module of its own, so its call is not recorded by the stub,
        // and a null library cannot be called at all.
        EXPECT_EQ(reads.size(), c.library == core.handle() ? 1u : 0u);
        if (!reads.empty()) {
            // The amount goes to the terminal in fen without padding: 20.00 is "2000".
            EXPECT_EQ(reads[0].args, "0|3|" + ctx.m_strUrl + "|2000|898000000000001");
        }
        // The keep-alive listener is stopped and started in balance.
        EXPECT_EQ(stub->Calls("StopLitAliv").size(), stub->Calls("StartLitAliv").size());
    }
    // The throwing module is unloaded at the end of this test, so its handle must not stay in the
    // parameters for TearDown.
    Params().paymentLibrary = core.handle();
}

TEST_F(StoredValueFixture, TheBalancePaysOneOrderAcrossAFailedSale) {
    stub->Script("do_CardIn", 1, kCard);
    // The scripts answer in the order they were added: the first sale fails with 0 and the second
    // succeeds with 1. GetPayError supplies the reason for the failure.
    stub->Script("do_storedvalue_sale", 0);
    stub->Script("do_storedvalue_sale", 1);
    stub->Script("GetPayError", 0, "9999 机具超时");
    RunForm([&](CCertainPayDlg& f) {
        CPayshczktypedlg* chooser = Chooser(f);
        chooser->SendMessage(WM_COMMAND, 1100, 0);
        CStoredValuePayPage& page = chooser->balancePage();
        ASSERT_TRUE(WaitFor([&] { return page.IsWindowVisible(); }));
        EXPECT_EQ(page.controlText(15010), "18.00");  // the marketing service's nine tenths
        // The discount is the original price less the receivable: 20.00 - 18.00 = 2.00.
        EXPECT_EQ(page.controlText(15014), "2.00");
        for (int attempt = 0; attempt < 2; ++attempt) {
            page.SendMessage(WM_COMMAND, 15018, 0);
            ASSERT_TRUE(WaitFor([&] { return page.resultState() == attempt + 1 || page.resultState() == 2; }));
            // The next press must wait until the worker has finished and the controls are enabled
            // again.
            ASSERT_TRUE(WaitFor([&] { return page.controlEnabled(1100); }));
            if (attempt == 0) {
                EXPECT_EQ(page.resultState(), 2);
                // The code keeps the space that follows it inside the brackets, and the rest of
                // the text comes after them.
                EXPECT_EQ(page.controlText(1357), "[9999 ] 机具超时");
                // Hiding and showing the page between the attempts must not make it forget the
                // order it has created, or the second press would send another one.
                page.ShowWindow(SW_HIDE);  // the owner shows it again
                page.ShowWindow(SW_SHOW);
            }
        }
        // On its second pass the loop may still see the 2 of the first attempt, so the success is
        // settled by this wait.
        ASSERT_TRUE(WaitFor([&] { return page.resultState() == 1; }));
        EXPECT_EQ(page.confirmCaption(), "重打印小票");
        EXPECT_TRUE(page.controlVisible(2013));
        // After the payment the chooser keeps hold of the form, so the ticket can still be printed
        // again from the page.
        EXPECT_TRUE(chooser->HoldsForm());
    });
    const auto orders = OrdersSent();
    // Two sales but one order: the second attempt pays the order that the first one created.
    ASSERT_EQ(orders.size(), 1u);
    Json::Value sent;
    ASSERT_TRUE(ParseJsonText(orders[0].body, sent));
    EXPECT_EQ(sent["GoodsData"]["TotalPrice"].asString(), "000000001800");
    // The parsed value sorts its members by name and would hide a move, so the order is read from
    // the raw body.
    EXPECT_LT(orders[0].body.find("\"TotalPrice\""), orders[0].body.find("\"Name\""));  // in place
    const std::string orderNo = CreatedOrderNo();
    EXPECT_EQ(OrderValue(orderNo, "PayState"), "4");
    EXPECT_EQ(OrderValue(orderNo, "cardno"), "860012********7890");
    const auto sales = stub->Calls("do_storedvalue_sale");
    ASSERT_EQ(sales.size(), 2u);
    // An rfind that may match only at position 0 is a test for the beginning. The sale gets the
    // full card number, while the store keeps the masked one.
    EXPECT_EQ(sales[1].args.rfind(std::string(kCard) + "|op|", 0), 0u);
    // The report to the terminal repeats the quote in fen: 2000 in all, with 200 of discount.
    EXPECT_NE(sales[1].args.find(R"({"AllMoney":"000000002000","HYGrade":"金卡会员","ThisJF":"20","YHMoney":"000000000200",)"),
              std::string::npos);
    EXPECT_TRUE(terminalEvent.IsSet());
    int code = -1;
    EXPECT_TRUE(ReadPayResult(&code));
    EXPECT_EQ(code, 4);
}

// An exit ends the form while the balance payment that pays is out: its
// page's report is dropped with the window, so the pay way comes with the
// paid flag from the worker (the card pages' table is in pages_test.cpp).
TEST_F(StoredValueFixture, ABalancePaymentMadeAfterAnExitEndedTheFormReportsItsPayWay) {
    stub->Script("do_CardIn", 1, kCard);
    stub->Script("do_storedvalue_sale", 1);
    // Kept outside the form's run, because the page that knows the number is gone once the form
    // has ended.
    std::string orderNo;
    RunForm([&](CCertainPayDlg& f) {
        CPayshczktypedlg* chooser = Chooser(f);
        chooser->SendMessage(WM_COMMAND, 1100, 0);
        CStoredValuePayPage& page = chooser->balancePage();
        ASSERT_TRUE(WaitFor([&] { return page.IsWindowVisible() && page.controlEnabled(15018); }));
        page.SendMessage(WM_COMMAND, 15018, 0);
        orderNo = HoldUntilPaid();
        EndModalRunsAbove(0);  // what the main window's exit does
    });
    ASSERT_FALSE(orderNo.empty());
    EXPECT_EQ(OrderValue(orderNo, "PayState"), "4");
    // Ending the form neither cancels the sale that is out nor starts it a second time.
    EXPECT_EQ(stub->Calls("do_storedvalue_sale").size(), 1u);
    EXPECT_TRUE(terminalEvent.IsSet());
    int code = -1;
    EXPECT_TRUE(ReadPayResult(&code));
    EXPECT_EQ(code, 4);
}

// The balance page's ticket while the order's goods cannot be read: nothing
// printed, the status line says so, and the next press prints it.
TEST_F(StoredValueFixture, ATicketWhoseGoodsCannotBeReadIsNotPrintedAndTheNextPressPrintsIt) {
    stub->Script("do_CardIn", 1, kCard);
    stub->Script("do_briskodpos_printticket", 1);
    StoreOrderWithGoods("P7");
    RunForm([&](CCertainPayDlg& f) {
        CPayshczktypedlg* chooser = Chooser(f);
        chooser->SendMessage(WM_COMMAND, 1100, 0);
        CStoredValuePayPage& page = chooser->balancePage();
        ASSERT_TRUE(WaitFor([&] { return page.IsWindowVisible(); }));
        // Set by hand, so that the ticket button has an order to print without a payment being
        // made first.
        page.m_strOrderNo = "P7";
        // With the table renamed the store still opens but reading the goods fails, which is
        // different from an order that has none.
        ExecStore("alter table ordergoods rename to goods_away");
        page.SendMessage(WM_COMMAND, 2013, 0);
        EXPECT_EQ(page.controlText(1357), "打印失败!订单商品读取失败,请重试");
        EXPECT_TRUE(stub->Calls("do_briskodpos_printticket").empty());
        ExecStore("alter table goods_away rename to ordergoods");
        // The second press reads the goods afresh; its success also clears the status line.
        page.SendMessage(WM_COMMAND, 2013, 0);
        EXPECT_EQ(page.controlText(1357), "");
    });
    const auto tickets = stub->Calls("do_briskodpos_printticket");
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_NE(tickets[0].args.find("苹果\n"), std::string::npos);
}

TEST_F(StoredValueFixture, TheLookupListsTheCardsAndThePointsPay) {
    stub->Script("do_CardIn", 1);
    stub->Script("do_storedvalue_sale", 1);
    RunForm([&](CCertainPayDlg& f) {
        ASSERT_EQ(f.currentPageId(), kPagePrepaidLookup);
        auto* lookup = static_cast<CPayshczkwkymdlg*>(f.PageOf(kPagePrepaidLookup));
        // Only 11 or 18 characters are asked for.
        for (const char* text : {"1390000111", "139000011112", "86001234000056789", "8600123400005678901"}) {
            // The lengths tried are 10, 12, 17 and 19, one below and one above each of the two
            // accepted ones.
            boxes.clear();
            lookup->GetDlgItem(1358)->SetWindowText(text);
            lookup->SendMessage(WM_COMMAND, IDOK, 0);
            ASSERT_FALSE(boxes.empty()) << text;
            EXPECT_EQ(boxes.back().text, "手机号或者卡号输入有误,请重新输入");
        }
        EXPECT_TRUE(members->requests().empty());
        // Nothing found, then an empty list (no message), then the holder's cards.
        members->script("member/getInfo", std::string("04"));
        // The scripted answers are used one after the other: "04" for the first query and the
        // empty list for the second.
        members->script("member/getInfo", std::string("[]"));
        const std::size_t before = boxes.size();
        lookup->GetDlgItem(1358)->SetWindowText("13900002222");
        lookup->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return boxes.size() > before; }));
        EXPECT_EQ(boxes.back().text, "查询无相关记录，请确认无误后重新输入");
        ASSERT_TRUE(WaitFor([&] { return lookup->controlEnabled(IDOK); }));
        lookup->SendMessage(WM_COMMAND, IDOK, 0);
        // The button is enabled again when the query has ended, so the second answer has been
        // dealt with, not just requested.
        ASSERT_TRUE(WaitFor([&] { return members->requests().size() == 2 && lookup->controlEnabled(IDOK); }));
        // A message that must not appear cannot be waited for, so the loop is given a little time
        // in which it would have come.
        PumpMessagesFor(std::chrono::milliseconds(50));
        EXPECT_EQ(boxes.size(), before + 1);
        EXPECT_FALSE(lookup->list().IsWindowVisible());
        // Without scripts the service answers from the two cards that the fixture added.
        members->clearScripts();
        lookup->GetDlgItem(1358)->SetWindowText(kPhone);
        lookup->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return lookup->list().GetRowCount() == 2; }));
        EXPECT_TRUE(lookup->list().IsWindowVisible());
        EXPECT_TRUE(lookup->list().IsRowCheckable(0));
        EXPECT_FALSE(lookup->list().IsRowCheckable(1));  // reported lost
        // The column is found by its title, so the check does not depend on the order of the
        // columns.
        std::string shown;
        for (int c = 0; c < lookup->list().GetListColumnCount(); ++c)
            if (lookup->list().GetListColumnTitle(c) == "状态") shown = lookup->list().GetItemText(1, c);
        EXPECT_EQ(shown, "挂失");
        // No tick: the box; then the points of the ticked card.
        lookup->SendMessage(WM_COMMAND, 15018, 0);
        EXPECT_EQ(boxes.back().text, "请选择用于支付的储值卡卡号");
        lookup->list().SetCheck(0, true);
        // SetCheck changes just the button it is called on, so the previous choice is cleared by
        // hand before the points are chosen.
        static_cast<Button*>(lookup->GetDlgItem(1333))->SetCheck(BST_UNCHECKED);
        static_cast<Button*>(lookup->GetDlgItem(1332))->SetCheck(BST_CHECKED);
        lookup->SendMessage(WM_COMMAND, 15018, 0);
        CStoredValuePayPage& page = lookup->pointsPage();
        ASSERT_TRUE(WaitFor([&] { return page.IsWindowVisible(); }));
        // The page proposes 20 points for an order of 20.00. Lowering them to 15 makes the order
        // total 000000001500, that is one yuan for a point.
        EXPECT_EQ(page.controlText(1463), "20");
        page.GetDlgItem(1463)->SetWindowText("15");
        page.SendMessage(WM_COMMAND, 15018, 0);
        ASSERT_TRUE(WaitFor([&] { return page.resultState() == 1; }));
        EXPECT_EQ(page.confirmCaption(), "重打印小票");
    });
    const auto reads = stub->Calls("do_CardIn");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].args.substr(0, 5), "1|10|");  // no card, points
    const auto orders = OrdersSent();
    ASSERT_EQ(orders.size(), 1u);
    Json::Value sent;
    ASSERT_TRUE(ParseJsonText(orders[0].body, sent));
    EXPECT_EQ(sent["GoodsData"]["TotalPrice"].asString(), "000000001500");
    const auto sales = stub->Calls("do_storedvalue_sale");
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0].args.rfind(std::string(kCard) + "|", 0), 0u);
    // A points payment has no discount to report, so the money and points fields stay empty and
    // only the grade is filled.
    EXPECT_NE(sales[0].args.find(R"({"AllMoney":"","HYGrade":"金卡会员","ThisJF":"","YHMoney":"","YHTaocan":""})"),
              std::string::npos);
    EXPECT_EQ(OrderValue(CreatedOrderNo(), "PayState"), "4");
    // Only the marketing requests carry a mac; the body of the member query has none to check.
    for (const auto& r : members->requests()) {
        if (r.path == "algdate") {
            EXPECT_TRUE(r.macOk);
        }
    }
}

// Esc while the member query runs: the page waits for its worker, then leaves the form.
TEST_F(StoredValueFixture, EscDuringTheQueryLeavesOnceItEnds) {
    // The delay keeps the worker busy long enough for the cancel to arrive while the query is out.
    members->setDelay(std::chrono::milliseconds(500));
    RunForm([&](CCertainPayDlg& f) {
        auto* lookup = static_cast<CPayshczkwkymdlg*>(f.PageOf(kPagePrepaidLookup));
        lookup->GetDlgItem(1358)->SetWindowText(kPhone);
        lookup->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(lookup->workerRunning());
        f.SendMessage(WM_COMMAND, IDCANCEL, 0);
        // The cancel has returned by now, yet the form is still open: the leave is remembered and
        // carried out when the worker ends, so the page is not destroyed under it.
        EXPECT_FALSE(f.endedByPage());
        EXPECT_TRUE(lookup->workerRunning());
        ASSERT_TRUE(WaitFor([&] { return f.endedByPage(); }));
        EXPECT_FALSE(lookup->workerRunning());
        EXPECT_FALSE(lookup->list().IsWindowVisible());  // the answer is not shown any more
    });
}

TEST_F(StoredValueFixture, TheReceivableIsCheckedBeforeAnythingIsSent) {
    stub->Script("do_CardIn", 1, kCard);
    RunForm([&](CCertainPayDlg& f) {
        CPayshczktypedlg* chooser = Chooser(f);
        chooser->SendMessage(WM_COMMAND, 1100, 0);
        CStoredValuePayPage& page = chooser->balancePage();
        ASSERT_TRUE(WaitFor([&] { return page.IsWindowVisible(); }));
        // The original price is 20.00, so 20.00 is still accepted with no discount and 20.01 is
        // one fen too high. Likewise 0.99 is one fen below the minimum and 500000.01 one above the
        // maximum.
        const struct {
            const char* receivable;
            const char* box;       // nullptr: none
            const char* discount;  // shown while typing
        } cases[] = {{"20.00", nullptr, "0.00"},
                     {"500000.01", "应收金额为0至500000之间的数,请检查输入是否正确", nullptr},
                     {"", "应收金额不能为空! 请检查输入是否正确.", nullptr},
                     {"20.01", "应收金额高于原价!请检查输入是否正确.", nullptr},
                     {"0.99", "您好,单笔交易金额不能低于￥1.00,\n建议使用现金交易", nullptr}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.receivable);
            // Cleared before the text is set, because the amount above the maximum is reported
            // while typing, without a press of the pay button.
            boxes.clear();
            page.GetDlgItem(15010)->SetWindowText(c.receivable);
            if (c.discount) {
                EXPECT_EQ(page.controlText(15014), c.discount);
                // The valid amount is not submitted, since a press would really send an order and
                // spoil the checks after the form.
                continue;
            }
            if (std::string(c.receivable) != "500000.01") page.SendMessage(WM_COMMAND, 15018, 0);
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back().text, c.box);
            // A refused amount leaves the pay button usable, so the cashier can correct it and try
            // again.
            EXPECT_TRUE(page.controlEnabled(15018));
        }
    });
    EXPECT_TRUE(OrdersSent().empty());
    EXPECT_TRUE(stub->Calls("do_storedvalue_sale").empty());
}

// The market page: the login template filled with escaped values, written for
// the user alone, removed with the page.
TEST_F(StoredValueFixture, TheMarketPageIsEscapedPrivateAndRemoved) {
    stub->Script("do_CardIn", 1, kCard);
    // The user and password hold the characters that would break out of a quoted attribute or
    // start a tag: <, & and the double quote.
    ctx.m_strUserId = "o<p";
    ctx.m_strPassword = "Tq&7\"x";
    // The temporary stream is closed at the end of the statement, so the template is complete on
    // disk before the page reads it.
    std::ofstream(dir.path() / "login.html") << R"(<input name="u" value=""><input name="p" value=""><input value="">)";
    std::string opened, text;
    fs::perms perms{};
    // The file is gone when the form has closed, so its text and permissions are taken at the
    // moment it would be opened.
    CBankCardPayDlg::SetOpenerForTests([&](const std::string& target) {
        opened = target;
        std::ifstream in(target);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        perms = fs::status(target).permissions();
        return true;
    });
    RunForm([&](CCertainPayDlg& f) {
        CPayshczktypedlg* chooser = Chooser(f);
        chooser->SendMessage(WM_COMMAND, 1100, 0);
        CStoredValuePayPage& page = chooser->balancePage();
        ASSERT_TRUE(WaitFor([&] { return page.IsWindowVisible(); }));
        page.SendMessage(WM_COMMAND, 15012, 0);
        EXPECT_EQ(page.marketPageFile(), opened);
    });
    // The opener refers to locals of this test, so it is taken out before they go.
    CBankCardPayDlg::SetOpenerForTests({});
    ASSERT_FALSE(opened.empty());
    // The empty values are filled in the order they stand in: the user, the password and then the
    // page to go to.
    EXPECT_EQ(text, R"(<input name="u" value="o&lt;p"><input name="p" value="Tq&amp;7&quot;x"><input value="/market/tolist">)");
    // The file holds the password in readable form, so no permission bit may be set for the group
    // or for others.
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    // Closing the form destroys the page, and the file has to go with it.
    EXPECT_FALSE(fs::exists(opened));
}

// A saved order is paid by stored value only with a type of P, Q, N, H or s,
// and never with a "Z" in its number.
TEST_F(StoredValueFixture, SavedOrdersOfOtherKindsCannotUseTheLookup) {
    Params().entryCodeText = "3";
    // The type is compared with its case, as the lower-case "s" is one of the allowed ones. The
    // last row has the allowed type P, so its refusal comes from the "Z" in the number alone.
    const struct {
        const char* orderNo;
        const char* type;
        bool allowed;
    } cases[] = {{"P201612270000011", "P", true},
                 {"P201612270000012", "s", true},
                 {"P201612270000013", "C", false},
                 {"PZ01612270000014", "P", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orderNo);
        // The order is stored with its type before the form opens, since the lookup page judges a
        // saved order by what the store says about its number.
        ASSERT_TRUE(StoreNewOrder(ctx.m_strAppDir + "client.db", Params().orderRow, c.orderNo, c.type));
        Params().orderNumber = c.orderNo;
        RunForm([&](CCertainPayDlg& f) {
            ASSERT_EQ(f.currentPageId(), kPagePrepaidLookup);
            CPayPage* lookup = f.PageOf(kPagePrepaidLookup);
            EXPECT_EQ(lookup->controlText(1366), c.allowed ? "查询结果" : "不能使用该支付方式");
            // The controls are switched together with the status text, the cancel button included.
            for (int id : {IDOK, 15018, 3, IDCANCEL}) EXPECT_EQ(lookup->controlEnabled(id), c.allowed) << id;
        });
    }
}
