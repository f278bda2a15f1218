#include "fund_fixture.h"
#include "fundsweep/collection.h"

#include "fundsweep/pager.h"

using namespace fund;

TEST_F(FundFixture, AccountThenFeeCarriesTheFormInItsFieldsAndQuotesTradAmount) {
    MerchantAccountInfo account;
    std::string error;
    ASSERT_EQ(LoadMerchantAccount(account, error), 0) << error;
    EXPECT_EQ(account.MerbailBank, "测试归集银行");
    EXPECT_EQ(account.PayBankAcc, "6222000000000000001");
    EXPECT_EQ(account.Phone, "13900000001");
    EXPECT_EQ(account.FeePayFlag, "1");

    // SMS off: IsSend "0", the number still sent.
    const CollectionForm form{"100", "资金归集", "备注", "13900000009", false};
    FeeQuote quote;
    ASSERT_EQ(RequestFee7015(form, account, quote, error), 0) << error;
    const Json::Value u = LastRequest("7015")["userData"];
    EXPECT_EQ(u["IsSend"], "0");
    EXPECT_EQ(u["PayAcc"], "6222000000000000001");
    EXPECT_EQ(u["Amount"], "100");
    EXPECT_EQ(u["Note"], "备注");
    EXPECT_EQ(u["Mphone"], "13900000009");
    EXPECT_EQ(u["Useage"], "资金归集");
    EXPECT_EQ(u["FeePayFlag"], "1");
    EXPECT_EQ(quote.rate, "2.00");
    EXPECT_EQ(quote.tradAmount, "102.00");
    EXPECT_EQ(ShownFee(quote, account), "2.00");
    account.FeePayFlag = "2";
    EXPECT_EQ(ShownFee(quote, account), "0.00");

    ledger.knobs().refuseFee = true;
    EXPECT_NE(RequestFee7015(form, account, quote, error), 0);
    EXPECT_EQ(error, "手续费查询失败");
}

// The fee's reply read as the tree reads it: strings only, "null" and
// "(null)" empty, the later of a name given twice, escapes decoded.
TEST_F(FundFixture, FeeReplyMembersReadAsStringsOnly) {
    struct Case {
        const char* userData;
        const char* message;
        const char* rate;
        const char* tradAmount;
    };
    const Case cases[] = {
        {R"({"Message":"m","Rate":"2.00","TradAmount":"102.00"})", "m", "2.00", "102.00"},
        {R"({"Message":1,"Rate":2.00,"TradAmount":true})", "", "", ""},
        {R"j({"Message":"null","Rate":"(null)","TradAmount":null})j", "", "", ""},
        {R"({"Rate":"1.00","Rate":"3.00","TradAmount":"a\"b\/c"})", "", "3.00", "a\"b/c"},
        {R"("text")", "", "", ""},
    };
    const MerchantAccountInfo account{"1", "测试归集银行", "6222000000000000001", "13900000001"};
    for (const Case& c : cases) {
        fe.clearScripts();  // the ledger's own 7015 answer too
        fe.script("7015", sim::Reply{std::string(R"({"RetCode":"00","userData":)") + c.userData + "}"});
        FeeQuote quote{"x", "x", "x"};
        std::string error;
        ASSERT_EQ(RequestFee7015({"100", "资金归集", "", "", false}, account, quote, error), 0) << c.userData;
        EXPECT_EQ(quote.message, c.message) << c.userData;
        EXPECT_EQ(quote.rate, c.rate) << c.userData;
        EXPECT_EQ(quote.tradAmount, c.tradAmount) << c.userData;
    }
}

TEST(FundRules, FormChecksAndTheLimitOnTradAmount) {
    struct Case {
        CollectionForm form;
        const char* refusal;
    } cases[] = {
        {{"", "", "", "", false}, "付款金额最小是10.00元"},
        {{"9.99", "", "", "", false}, "付款金额必须在10.00-50000.00元之间"},
        {{"10", "", "", "", false}, ""},
        {{"60000", "", "", "", false}, ""},  // the form has no upper bound
        {{"10", "", "", "", true}, "输入手机号码错误，请输入正确的号码！"},
        {{"10", "", "", "13900000001", true}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckForm(c.form), c.refusal) << c.form.amount;
    EXPECT_FALSE(OverLimit("49999.99"));
    EXPECT_TRUE(OverLimit("50000.00"));
    EXPECT_TRUE(OverLimit("50000"));
    EXPECT_NE(OverLimitText("400-1").find("客服电话：400-1"), std::string::npos);
}

TEST_F(FundFixture, OrderGoesAsOrderDataAndIsRefusedWhenTheCardDialogCannotHoldIt) {
    CollectionOrder order;
    std::string error;
    ASSERT_EQ(CreateOrder7017("102.00", "2.00", "", order, error), 0) << error;
    const Json::Value m = LastRequest("7017");
    EXPECT_FALSE(m.isMember("userData"));
    EXPECT_EQ(m["OrderData"]["Amount"], "102.00");
    EXPECT_EQ(m["OrderData"]["Rate"], "2.00");
    EXPECT_EQ(m["OrderData"]["Phone"], "");
    EXPECT_EQ(order.orderNo.size(), 15u);
    EXPECT_EQ(order.printData.rfind("898440153990001|" + order.orderNo + "|10200|0|", 0), 0u);

    ledger.knobs().refuseOrder = true;
    EXPECT_NE(CreateOrder7017("102.00", "2.00", "", order, error), 0);
    EXPECT_EQ(error, "订单生成失败");
    ledger.knobs().refuseOrder = false;
    ledger.knobs().nullPrintData = true;
    EXPECT_EQ(CreateOrder7017("102.00", "2.00", "", order, error), -3);
    EXPECT_FALSE(error.empty());
    ledger.knobs().nullPrintData = false;
    ledger.knobs().longOrderNo = true;
    EXPECT_EQ(CreateOrder7017("102.00", "2.00", "", order, error), -3);
    ledger.knobs().longOrderNo = false;
    EXPECT_EQ(CreateOrder7017("12345678901234567.00", "2.00", "", order, error), -3);
}

TEST_F(FundFixture, PaidCollectionIsRecordedWithItsTradAmount) {
    ASSERT_EQ(RecordCollection(ctx, "F202612270001", "102.00"), 0);
    EXPECT_EQ(OrderRow("F202612270001"), "F|4|1|102.00|898440153990001|00000000|1|C|156");
    ctx.m_strAppDir = dir.str() + "/missing/";
    EXPECT_EQ(RecordCollection(ctx, "F202612270002", "10.00"), -2);
}

TEST_F(FundFixture, DetailReadsTheTopLevelUserDataAndLogsTheCardMasked) {
    CollectionOrder order;
    std::string error;
    ASSERT_EQ(CreateOrder7017("102.00", "2.00", "", order, error), 0);
    OrderDetail detail;
    ASSERT_EQ(QueryDetail7013(order.orderNo, detail, error), 0) << error;
    EXPECT_EQ(detail.cardNo, sim::FundLedger::kCardNo);
    EXPECT_EQ(detail.payer, sim::FundLedger::kPayer);
    EXPECT_EQ(LastRequest("7013")["userData"]["OrderNo"], order.orderNo);
    // A second userData further on (nested) is not the order's.
    ledger.knobs().twoUserData = true;
    ASSERT_EQ(QueryDetail7013(order.orderNo, detail, error), 0) << error;
    EXPECT_EQ(detail.cardNo, sim::FundLedger::kCardNo);
    ledger.knobs().twoUserData = false;
    const std::string log = Log();
    EXPECT_EQ(log.find(sim::FundLedger::kCardNo), std::string::npos);
    EXPECT_NE(log.find("621700*********3445"), std::string::npos);

    ledger.knobs().noUserData = true;
    EXPECT_EQ(QueryDetail7013(order.orderNo, detail, error), kNoUserData);
    ledger.knobs().noUserData = false;
    ledger.knobs().refuseDetail = true;
    EXPECT_NE(QueryDetail7013(order.orderNo, detail, error), 0);
    EXPECT_EQ(error, "订单查询失败");
}

TEST(FundRules, PagerTable) {
    using B = PagerButtons;
    const B off{}, lastPage{true, true, false, false, true}, firstPage{false, false, true, true, true},
        middle{true, true, true, true, true};
    struct Case {
        bool enable;
        int page, count;
        std::optional<B> want;
    } cases[] = {
        {false, 2, 5, off},      {true, 1, 1, off},         {true, 3, 3, lastPage}, {true, 5, 3, lastPage},
        {true, 1, 4, firstPage}, {true, 2, 4, middle},      {true, 1, 0, std::nullopt},
        {true, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(PagerFor(c.enable, c.page, c.count), c.want) << c.page << "/" << c.count;
}

TEST(FundRules, DetailCodesTranslateInTheirOrder) {
    struct Case {
        const char *transType, *type, *respCode, *procCode;
        const char *wantTrans, *wantType, *wantResp, *wantProc;
    } cases[] = {
        {"y", "F", "00", "", "已结算", "资金归集", "成功 ", "未处理"},
        {"x", "f", "05", "000000", "X", "资金归集", "05", "000000"},
        {"P", "k", "", "1", "已划付", "对外付款", "", "1"},
        {"w", "z", "00", "", "未达账", "Z", "成功 ", "未处理"},
    };
    for (const Case& c : cases) {
        OrderDetail d;
        d.transType = c.transType;
        d.type = c.type;
        d.respCode = c.respCode;
        d.procCode = c.procCode;
        TranslateCodes(d);
        EXPECT_EQ(d.transType, c.wantTrans) << c.transType;
        EXPECT_EQ(d.type, c.wantType) << c.type;
        EXPECT_EQ(d.respCode, c.wantResp);
        EXPECT_EQ(d.procCode, c.wantProc);
    }
}
