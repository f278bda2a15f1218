// The plain bank-card sale end to end: brisko.so, the pad on a
// pseudo-terminal and the bank host, from the order to the page's result.
#include "card_flow_fixture.h"

using namespace brisko;
using namespace brisko::test;
using namespace std::chrono_literals;

namespace {

struct SaleFlow : CardFlow {};

}  // namespace

TEST_F(SaleFlow, ApprovedSaleGoesThroughCardPinHostAndVoucher) {
    EXPECT_EQ(sell({{11, "参考号:%referno% 卡号:%cardno%"}}), "http://shop/r?result=success&order=ORD001");
    const auto sales = ofType(19);
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0].macValid, true);
    EXPECT_EQ(sales[0].pin, card.pin);
    EXPECT_EQ(sales[0].message.substr(65, 55), "123456789012345" "12345678" "00000000000000ORD001" "000000012345");
    EXPECT_EQ(printStatuses(), std::vector<std::string>{"0000"});
    EXPECT_FALSE(pad.framesWith("1005").empty());
    EXPECT_FALSE(pad.framesWith("1007").empty());
    ASSERT_FALSE(pad.printed().empty());
    const std::string voucher = pad.printed().back();
    EXPECT_NE(voucher.find("SIM000000042"), std::string::npos) << "the host's reference on the voucher";
    EXPECT_EQ(voucher.find(card.track2.substr(0, 19)), std::string::npos) << "the card number masked";
    EXPECT_NE(voucher.find("621700"), std::string::npos);
    const auto log = rows();
    for (const char* row : {"银行卡非全加密消费", "非全加密刷卡指令成功", "非全加密消费指令"})
        EXPECT_TRUE(HasRow(log, row, "信息")) << row;
    EXPECT_TRUE(HasRow(log, "打印成功", "网页提示"));
    for (const auto& r : log) EXPECT_EQ(r.first.find("6217009876543210987"), std::string::npos) << r.first;
}

TEST_F(SaleFlow, HostRefusalAndSilenceFailWithoutAVoucher) {
    struct Case {
        const char* name;
        sim::BankHostScript script;
        const char* status;  // the control's status line, as logged
    };
    sim::BankHostScript refused;
    refused.result = "051";
    sim::BankHostScript silent;
    silent.fault = sim::BankHostFault::Close;
    for (const Case& c : {Case{"refused", refused, nullptr}, Case{"hung up", silent, "银行没有返回信息"}}) {
        SCOPED_TRACE(c.name);
        host.script(19, c.script);
        host.script(14, c.script);  // the order query that looks up a lost answer is lost too
        EXPECT_EQ(sell(), "http://shop/r?result=fail&order=ORD001");
        EXPECT_TRUE(printStatuses().empty());
        EXPECT_TRUE(pad.framesWith("1019").empty() && pad.framesWith("1015").empty());
        if (c.status) {
            EXPECT_TRUE(HasRow(rows(), c.status, "网页提示"));
        } else {
            bool codeShown = false;
            // The header's code text and message, one blank between.
            for (const auto& r : rows()) codeShown = codeShown || r.first.rfind("000 SIMULATED HOST", 0) == 0;
            EXPECT_TRUE(codeShown) << "the reply's code and message on the status line";
            EXPECT_FALSE(HasRow(rows(), "交易成功，正在打印", "网页提示"));
        }
        pad.clear();
    }
    EXPECT_TRUE(HasRow(rows(), "T28 银行没有返回信息", "错误"));
}

TEST_F(SaleFlow, ThreeFailedSwipesGiveThreeBeepsThenT08) {
    for (int i = 0; i < 3; ++i) pad.script("1005", Status("02"));
    EXPECT_EQ(sell(), "http://shop/r?result=fail&order=ORD001");
    EXPECT_EQ(pad.framesWith("1005").size(), 3u);
    EXPECT_EQ(pad.framesWith("1017").size(), 3u) << "one beep per attempt";
    EXPECT_TRUE(pad.framesWith("1007").empty());
    const auto log = rows();
    EXPECT_TRUE(HasRow(log, "T07 刷卡失败，请重刷", "网页提示"));
    EXPECT_TRUE(HasRow(log, "T08 刷卡无效交易失败", "网页提示"));
    EXPECT_TRUE(ofType(19).empty());
}

TEST_F(SaleFlow, CancelsAtCardOrPinEndTheTradeUnsent) {
    struct Case {
        const char* code;
        const char* status;
    };
    for (const Case& c : {Case{"1005", "T06 用户取消刷卡，停止交易"}, Case{"1007", "T09 用户取消输入密码，停止交易"}}) {
        SCOPED_TRACE(c.code);
        pad.script(c.code, Status("01"));
        EXPECT_EQ(sell(), "http://shop/r?result=fail&order=ORD001");
        EXPECT_TRUE(HasRow(rows(), c.status, "网页提示"));
        EXPECT_TRUE(ofType(19).empty());
    }
}

TEST_F(SaleFlow, PaperOutIsPrintedAgainAndUploadsTenThenZero) {
    scriptPrint("01");
    EXPECT_EQ(sell(), "http://shop/r?result=success&order=ORD001");
    EXPECT_EQ(printStatuses(), (std::vector<std::string>{"0010", "0000"}));
    EXPECT_TRUE(HasRow(rows(), "T18 打印机缺纸，打印失败", "网页提示"));
}

TEST_F(SaleFlow, APrinterFaultStillCountsTheSaleApproved) {
    scriptPrint("02");
    EXPECT_EQ(sell(), "http://shop/r?result=success&order=ORD001");
    EXPECT_EQ(printStatuses(), std::vector<std::string>{"0002"});
}

// One test per terminal: the feature codes also mark the pad as an IC one in the store.
TEST_F(SaleFlow, LargeAmountsAskIdentityWhenTheTerminalAllowsThem) {
    sim::TestIdentity id;
    id.long1304 = true;
    pad.setIdentity(id);
    pad.setTypedInput("605214");
    EXPECT_EQ(sell({{25, "7"}}), "http://shop/r?result=success&order=ORD001");
    EXPECT_EQ(pad.framesWith("1030").size(), 3u);
    EXPECT_TRUE(ofType(19).empty());
    const auto sales = ofType(24);
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_NE(sales[0].message.find("605214"), std::string::npos) << "the keyed identity goes with the sale";
}

TEST_F(SaleFlow, LargeAmountsWithoutTheFeatureAreOrdinarySales) {
    pad.setTypedInput("605214");
    EXPECT_EQ(sell({{25, "7"}}), "http://shop/r?result=success&order=ORD001");
    EXPECT_TRUE(pad.framesWith("1030").empty());
    EXPECT_TRUE(ofType(24).empty());
    EXPECT_EQ(ofType(19).size(), 1u);
}

TEST_F(SaleFlow, AFailedIdentityEntryEndsTheTradeUnsent) {
    sim::TestIdentity id;
    id.long1304 = true;
    pad.setIdentity(id);
    pad.script("1030", Status("04"));
    EXPECT_EQ(sell({{25, "1"}}), "http://shop/r?result=fail&order=ORD001");
    EXPECT_EQ(pad.framesWith("1030").size(), 1u);
    EXPECT_TRUE(ofType(24).empty() && ofType(19).empty());
}

TEST_F(SaleFlow, LocalErrorsShowTheirTextAndPrintNothing) {
    struct Case {
        const char* status;
        sim::BankHostScript script;
    };
    sim::BankHostScript echo, amount, type;
    echo.echoFault = true;
    amount.amount = "000000099999";
    type.replyType = 21;
    const Case cases[] = {
        {"本地异常：返回非当前订单号", echo}, {"本地异常：返回今额有误", amount}, {"本地异常：消费返回码错误", type}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        host.script(19, c.script);
        host.script(14, c.script);  // the order query that looks up a lost answer is lost too
        EXPECT_EQ(sell(), "http://shop/r?result=fail&order=ORD001");
        EXPECT_TRUE(HasRow(rows(), c.status, "网页提示"));
        EXPECT_TRUE(pad.printed().empty());
        bool shown = false;
        for (const auto& f : pad.framesWith("1013"))
            shown = shown || std::string(f.bytes.begin(), f.bytes.end()).find("本地异常") != std::string::npos;
        EXPECT_TRUE(shown) << "the terminal shows the local failure";
        pad.clear();
    }
    EXPECT_TRUE(printStatuses().empty());
}
