/*
 * Runs the payout functions against a scripted front end and checks both what they return and what
 * they sent. The fixture installs a 7006 reply before each test; a test adds replies for other
 * message types, calls a function, then reads the recorded request back. The form checks yield a
 * message or nothing, and quoting yields either a quote or a refusal. Order creation and
 * confirmation take a quote, which their tests build by hand, so those stages run without a 7006
 * query first.
 */
#include <gtest/gtest.h>

#include "filled_payout.h"
#include "remit_fixture.h"
#include "remitdesk/single_payout.h"
#include "sim/frontend_defaults.h"

using namespace remit;

namespace {

struct SinglePayout : RemitFixture {
    std::string trade = "100.50";  // what 7006 answers as TradeAmount
    SinglePayout() {
        // The handler captures the fixture and reads trade when a request arrives, so a test
        // changes the next answer by assigning trade, without scripting 7006 again.
        fe.script("7006", sim::ReplyWith{[this](const sim::RecordedRequest&, const Json::Value& m) {
                      Json::Value v = sim::echoReply(m, "7006_00", "交易成功");
                      v["Rate"] = "2.00";
                      v["TradeAmount"] = trade;
                      return v;
                  }});
    }
    static PayoutForm Filled() { return FilledPayoutForm(); }
    // Later matches overwrite earlier ones, so the newest request of the type wins. With no match
    // the result is a null value, whose members read as empty text; an expectation of "" therefore
    // also holds when nothing was sent or the member is absent.
    Json::Value Last(const std::string& type) {
        Json::Value last;
        for (const auto& r : fe.requests())
            if (r.transType == type) last = *sim::parseJson(r.message());
        return last;
    }
    // Makes the front end answer a type with a failure code, for example "7003" gives "7003_01"
    // where success is "7003_00". Clearing the scripts also drops the fixture's 7006 reply, so a
    // later quote in the same test needs a new script. The handler keeps the text pointer itself,
    // so pass a literal or something that outlives the script.
    void Refuse(const std::string& type, const char* text) {
        fe.clearScripts();
        fe.script(type, sim::ReplyWith{[type, text](const sim::RecordedRequest&, const Json::Value& m) {
                      return sim::echoReply(m, type + "_01", text);
                  }});
    }
};

}  // namespace

TEST_F(SinglePayout, TheFormIsCheckedInItsOrderAndTheOrderChecksInTheirs) {
    // Each step empties one more field, from the last checked to the first.
    const struct {
        std::string PayoutForm::*field;
        const char* submit;  // 提交's message with this and every later field empty
        const char* order;   // 7003's
    } steps[] = {{&PayoutForm::purpose, "请输入用途", "请输入汇款信息用途"},
                 {&PayoutForm::amount, "请输入付款金额", "请输入汇款信息用途"},
                 {&PayoutForm::branchText, "请选择开户网点", "请选择开户网点"},
                 {&PayoutForm::cityId, "请选择城市地区", "请选择开户网点"},
                 {&PayoutForm::provId, "请选择省份地区", "请选择开户网点"},
                 {&PayoutForm::bankKindText, "请选择收款行别", "请选择收款行别"},
                 {&PayoutForm::account, "请输入收款人卡账号", "请输入收款人卡账号"},
                 {&PayoutForm::payeeName, "请输入收款人姓名", "请输入收款人姓名"}};
    // The complete form has to pass all three checks first; otherwise a message seen in the loop
    // could come from a field the loop never emptied.
    PayoutForm f = Filled();
    EXPECT_FALSE(CheckPayeeFields(f));
    EXPECT_FALSE(CheckPayerAndAmount(f));
    EXPECT_FALSE(CheckOrderFields(f));
    for (const auto& s : steps) {
        SCOPED_TRACE(s.submit);
        // The form is not refilled between steps, so the emptied fields pile up and the message
        // shows which one is checked first. After the second step purpose and amount are both
        // empty: CheckPayeeFields names the amount, while CheckOrderFields still names the
        // purpose.
        f.*s.field = "";
        // The assertion stops the test before an empty result is dereferenced below.
        ASSERT_TRUE(CheckPayeeFields(f));
        EXPECT_EQ(CheckPayeeFields(f)->text, s.submit);
        EXPECT_EQ(CheckOrderFields(f)->text, s.order);
    }
    f = Filled();
    f.payer = {};
    EXPECT_EQ(CheckPayerAndAmount(f)->text, "请选择付款人");
    EXPECT_EQ(CheckOrderFields(f)->text, "请选择付款人");
    f = Filled();
    // The comma expression stores the amount before the check runs. Zero, a negative number and
    // text that is no number all get the same message as an empty amount.
    for (const char* amount : {"0", "-5", "abc"}) EXPECT_EQ((f.amount = amount, CheckPayerAndAmount(f))->text, "请输入付款金额");
}

TEST_F(SinglePayout, QuoteChecksMobileAndMinimumSendsTheAmountAndAddsTheSmsFeeInFen) {
    const struct {
        const char* amount;
        bool sms;
        const char* mobile;
        const char* refused;  // nullptr: quoted
        const char* sent;     // 7006 Amount
        const char* total;
    } cases[] = {
        {"0.99", false, "", "您好,单笔交易金额不得小于1元", nullptr, nullptr},
        {"1", false, "", nullptr, "1", "100.50"},
        {"100", false, "", nullptr, "100", "100.50"},
        {"100", true, "13800000000", nullptr, "100.00", "100.70"},
        {"100", true, "", "请输入手机号。", nullptr, nullptr},
        {"100", true, "1380000000", "请输入正确的手机号码。", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + (c.sms ? " sms " : " ") + c.mobile);
        PayoutForm f = Filled();
        f.amount = c.amount;
        f.sms = c.sms;
        f.mobile = c.mobile;
        // Requests pile up over the cases because they share one front end, so each refusal is
        // measured against the count just before it. An unchanged count proves the form was turned
        // down without asking the server.
        const std::size_t before = fe.requestCount();
        const QuoteResult r = QuotePayout(f, "400-000-0000", 8014);
        if (c.refused) {
            EXPECT_FALSE(r.quote);
            EXPECT_EQ(r.refusal.text, c.refused);
            EXPECT_EQ(fe.requestCount(), before);
            continue;
        }
        ASSERT_TRUE(r.quote) << r.refusal.text;
        EXPECT_EQ(Last("7006")["TransData"]["Amount"].asString(), c.sent);
        EXPECT_EQ(r.quote->total, c.total);
        EXPECT_EQ(r.quote->fee, "2.00");
        EXPECT_EQ(r.quote->smsFee, c.sms ? "0.20" : "0.00");
    }
    PayoutForm f = Filled();
    f.sms = true;
    f.mobile = "";
    // The third argument comes back as the control to focus when the mobile number is missing.
    EXPECT_EQ(QuotePayout(f, "", 8014).refusal.focus, 8014);
    f.amount = "0.99";
    f.sms = false;
    EXPECT_EQ(QuotePayout(f, "", 8014).refusal.caption, "岚帆台温馨提示");
}

TEST_F(SinglePayout, TheCeilingRefuses500000AndAFailedFeeQueryShowsTheServersText) {
    PayoutForm f = Filled();
    // The ceiling applies to the TradeAmount the server answers, since the form stays the same
    // throughout. Exactly 500000.00 is refused and 499999.99 passes.
    trade = "500000.00";
    QuoteResult r = QuotePayout(f, "400-123-4567", 8014);
    ASSERT_FALSE(r.quote);
    EXPECT_NE(r.refusal.text.find("已超过50万元"), std::string::npos);
    EXPECT_NE(r.refusal.text.find("400-123-4567"), std::string::npos);
    trade = "499999.99";
    r = QuotePayout(f, "", 8014);
    ASSERT_TRUE(r.quote);
    EXPECT_EQ(r.quote->total, "499999.99");
    // The telephone read on demand is asked for by the ceiling's refusal only.
    int asked = 0;
    // Counts its calls, so the test can tell a telephone that was fetched needlessly from one
    // fetched for the refusal text: none after the accepted quote, one after the refused one.
    const auto tel = [&] {
        ++asked;
        return std::string("400-765-4321");
    };
    EXPECT_TRUE(QuotePayout(f, tel, 8014).quote);
    EXPECT_EQ(asked, 0);
    trade = "500000.00";
    EXPECT_NE(QuotePayout(f, tel, 8014).refusal.text.find("400-765-4321"), std::string::npos);
    EXPECT_EQ(asked, 1);
    trade = "499999.99";
    Refuse("7006", "费率未配置");
    r = QuotePayout(f, "", 8014);
    ASSERT_FALSE(r.quote);
    EXPECT_EQ(r.refusal.caption, "错误");
    EXPECT_NE(r.refusal.text.find("费率未配置"), std::string::npos);
}

TEST_F(SinglePayout, TheOrderCarriesTheFormAndItsNumberOrSaysWhyNot) {
    PayoutForm f = Filled();
    f.mobile = "13800000000";  // not sent without the notice
    // The order must carry the total, "100.50", and not the "100" in the first place; the two
    // differ so that a mix-up shows.
    const Quote q{"100", "2.00", "0.00", "100.50"};
    fe.script("7003", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  Json::Value v = sim::echoReply(m, "7003_00", "交易成功");
                  v["OrderNo"] = "K2026122700000000001";
                  return v;
              }});
    OrderResult r = CreateOrder(f, q, "cashier", "898440153990001");
    ASSERT_EQ(r.code, 0) << r.error;
    EXPECT_EQ(r.orderNo, "K2026122700000000001");
    EXPECT_EQ(r.local.amount, "100.50");
    EXPECT_EQ(r.local.Useage, "货款");
    const Json::Value u = Last("7003")["userData"];
    EXPECT_EQ(u["Amount"].asString(), "100.50");
    EXPECT_EQ(u["Mphone"].asString(), "");
    EXPECT_EQ(u["Type"].asString(), "K");
    EXPECT_EQ(u["ReceiveNombank"].asString(), "中国工商银行");
    EXPECT_EQ(u["PayAcc"].asString(), f.payer.account);
    EXPECT_EQ(u["Merch"].asString(), "898440153990001");

    // A success code without an OrderNo still counts as a failure and gives code 2. A refusal by
    // the server gives -1 with its text in the error, and 0 means the order number was received.
    fe.clearScripts();
    fe.script("7003", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  return sim::echoReply(m, "7003_00", "交易成功");
              }});
    EXPECT_EQ(CreateOrder(f, q, "cashier", "").code, 2);
    Refuse("7003", "付款账户已冻结");
    r = CreateOrder(f, q, "cashier", "");
    EXPECT_EQ(r.code, -1);
    EXPECT_NE(r.error.find("付款账户已冻结"), std::string::npos);
}

TEST_F(SinglePayout, ConfirmationSendsOneOrderItemAndWantsPrintData) {
    PayoutForm f = Filled();
    // The total is written with one decimal on purpose: the request must carry it as "100.70".
    const Quote q{"100", "2.00", "0.20", "100.7"};
    bool withPrint = false;
    // The flag is captured by reference, so one script answers first without PrintData and then
    // with it. The first answer has a success code, yet confirmation must fail with an error text.
    fe.script("7009", sim::ReplyWith{[&withPrint](const sim::RecordedRequest&, const Json::Value& m) {
                  Json::Value v = sim::echoReply(m, "7009_00", "交易成功");
                  if (withPrint) v["PrintData"] = "898440153990001|K1|10070|";
                  return v;
              }});
    ConfirmResult r = ConfirmOrder("K1", f, q);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    withPrint = true;
    r = ConfirmOrder("K1", f, q);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.printData, "898440153990001|K1|10070|");
    const Json::Value m = Last("7009");
    EXPECT_EQ(m["OrderData"]["OrderNo"].asString(), "K1");
    EXPECT_EQ(m["userData"]["ReceveBank"].asString(), "工商银行珠海分行");
    EXPECT_EQ(m["userData"]["Amount"].asString(), "100.70");
    EXPECT_EQ(m["userData"]["isMany"].asString(), "1");
    EXPECT_EQ(m["userData"]["Num"].asString(), "1");
    Refuse("7009", "订单已过期");
    r = ConfirmOrder("K1", f, q);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("订单已过期"), std::string::npos);
}

TEST_F(SinglePayout, ThePayeeGoesToTheBookOnlyWhenAsked) {
    PayoutForm f = Filled();
    AddToPayees(f, "898440153990001");
    // Each test starts with a fresh front end, so zero means that the unticked form sent nothing
    // at all.
    EXPECT_EQ(fe.requestCount(), 0u);
    f.addToBook = true;
    f.mobile = "13800000000";
    AddToPayees(f, "898440153990001");
    const Json::Value m = Last("7001");
    EXPECT_EQ(m["TransData"]["MsgType"].asString(), "0");
    EXPECT_EQ(m["TransData"]["oprType"].asString(), "0");
    EXPECT_EQ(m["userData"]["BankId"].asString(), "102585000011");
    EXPECT_EQ(m["userData"]["Phone"].asString(), "13800000000");
    EXPECT_EQ(m["userData"]["MerchId"].asString(), "898440153990001");
    // This asks for the member to be absent; comparing its text with "" would also accept one sent
    // empty.
    EXPECT_FALSE(m["userData"].isMember("ClearBankId"));
}

// A single decimal digit counts as tens of fen, so "100.5" is 10050 and "0.1" is 10. Empty text
// and thousands separators give no value instead of zero or a partial number. The way back pads to
// two decimals: 5 becomes "0.05".
TEST(PayoutAmounts, FenTextsRoundTrip) {
    EXPECT_EQ(ToFen("100.5"), 10050);
    EXPECT_EQ(ToFen("0.1"), 10);
    EXPECT_FALSE(ToFen(""));
    EXPECT_FALSE(ToFen("1,000"));
    EXPECT_EQ(FenText(10070), "100.70");
    EXPECT_EQ(FenText(5), "0.05");
}
