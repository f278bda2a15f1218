// The order string into the trade state.
#include "ctrl_fixture.h"
#include "ctrl_text.h"

using namespace brisko;
using namespace brisko::test;

namespace {

struct OrderCase {
    const char* what;
    std::string order;
    bool ok;
};

}  // namespace

TEST_F(CtrlFixture, OrderStringsParseOrFail) {
    const std::string t4096(4096, 'x');
    const OrderCase cases[] = {
        {"all 26 fields", Order(), true},
        {"16 fields", Order({}, 16), true},
        {"16 fields, the last not ended", Order({}, 16).substr(0, Order({}, 16).size() - 1), false},
        {"15 fields", Order({}, 15), false},
        {"blank merchant", Order({{0, " "}}), false},
        {"blank order number", Order({{1, " "}}), false},
        {"blank note", Order({{17, " "}}), false},
        {"blank maker's MAC", Order({{21, " "}}), false},
        {"negative amount", Order({{2, "-1"}}), false},
        {"amount of 2^32 fen", Order({{2, "4294967296"}}), false},
        {"amount just below 2^32 fen", Order({{2, "4294967295"}}), true},
        {"card number of 17", Order({{13, std::string(17, '6')}}), false},
        {"card number of 19", Order({{13, std::string(19, '6')}}), true},
        {"blank original order, sale", Order({{3, "0"}, {23, " "}}), true},
        {"blank original order, prepaid void", Order({{3, "101"}, {23, " "}}), false},
        {"blank original trace, prepaid void", Order({{3, "101"}, {23, "O1"}, {24, " "}}), false},
        {"given originals, prepaid void", Order({{3, "101"}, {23, "O1"}, {24, "000001"}}), true},
        {"27 fields", Order({{26, "extra"}}, 27), true},
        {"27 fields after a bad amount", Order({{2, "-5"}, {26, "extra"}}, 27), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ctrl->ParseOrderString(Wide(c.order)), c.ok);
    }
}

TEST_F(CtrlFixture, OrderFieldsReachTheirMembers) {
    ASSERT_TRUE(ctrl->ParseOrderString(
        Wide(Order({{3, "0"}, {13, "6217001234567890123"}, {14, "20100"}, {25, "5"}, {12, "0011"}}))));
    EXPECT_EQ(ctrl->trade.Account, u"123456789012345");
    EXPECT_EQ(ctrl->term.OrderNo, "ORD001");
    EXPECT_EQ(ctrl->trade.Amount, 12345);
    EXPECT_EQ(ctrl->Port, 9000);
    EXPECT_EQ(ctrl->PrintWay, 20100);
    EXPECT_EQ(ctrl->trade.PosMode, 2);
    EXPECT_EQ(ctrl->term.voucher.MerchantName, "商户一");
    EXPECT_EQ(ctrl->term.DialMerchantName, "商户一");
    EXPECT_EQ(ctrl->term.voucher.UnionPayMerchantNo, kUnionPayMerchantDefault);
    EXPECT_EQ(ctrl->term.voucher.UnionPayTerminalNo, kUnionPayTerminalDefault);
    EXPECT_EQ(ctrl->trade.ManualCardNo, u"6217001234567890123");
    EXPECT_EQ(ctrl->term.IsLargeAmount, 1);
    EXPECT_EQ(ctrl->term.LargeAmountBit0, 1);
    EXPECT_EQ(ctrl->term.LargeAmountBit1, 0);
    EXPECT_EQ(ctrl->term.LargeAmountBit2, 1);

    // Field 14 "1" keeps the preset; 25 "0" clears only the large-amount flag.
    ASSERT_TRUE(ctrl->ParseOrderString(Wide(Order({{14, "1"}, {25, "0"}}))));
    EXPECT_EQ(ctrl->PrintWay, 10000);
    EXPECT_TRUE(ctrl->PrintFlag);
    EXPECT_EQ(ctrl->term.IsLargeAmount, 0);
    EXPECT_EQ(ctrl->term.LargeAmountBit0, 1);
    // A trade type above 99 presets no print way.
    ASSERT_TRUE(ctrl->ParseOrderString(Wide(Order({{3, "100"}}))));
    EXPECT_EQ(ctrl->PrintWay, 0);
}

TEST_F(CtrlFixture, PrintTextsKeepTheirLengthRule) {
    ASSERT_TRUE(ctrl->ParseOrderString(Wide(Order({{11, std::string(4095, 'a')}, {19, std::string(2048, 'b')}}))));
    EXPECT_EQ(ctrl->term.voucher.PrintTemplate.size(), 4095u);
    EXPECT_TRUE(ctrl->term.voucher.PrintBody.empty());
    ASSERT_TRUE(ctrl->ParseOrderString(Wide(Order({{11, std::string(4096, 'a')}}))));
    EXPECT_TRUE(ctrl->term.voucher.PrintTemplate.empty());
}

TEST_F(CtrlFixture, ASecondParseSetsTheReturnUrlOnce) {
    ASSERT_TRUE(ctrl->ParseOrderString(Wide(Order())));
    ASSERT_TRUE(ctrl->ParseOrderString(Wide(Order())));
    EXPECT_EQ(ctrl->CallBackUrlNow(), "http://shop/r?");
}

TEST_F(CtrlFixture, OrderLogRowsAndNoUrl) {
    ASSERT_TRUE(ctrl->ParseOrderString(Wide(Order())));
    const auto rows = LogRows(store());
    EXPECT_TRUE(HasRow(rows, "订单号：ORD001", "信息"));
    EXPECT_TRUE(HasRow(rows, "金额：12345 (分)", "信息"));
    EXPECT_TRUE(HasRow(rows, "note", "信息"));
    for (const auto& r : rows) EXPECT_EQ(r.first.find("http://"), std::string::npos) << r.first;
}

TEST(TextAfterColon, TakesThePartAfterTheFirstColon) {
    EXPECT_EQ(CtellixCtrl::TextAfterColon(u"商户:一号店"), "一号店");
    EXPECT_EQ(CtellixCtrl::TextAfterColon(u"商户：二号店"), "二号店");
    EXPECT_EQ(CtellixCtrl::TextAfterColon(u"三号店"), "三号店");
    EXPECT_EQ(CtellixCtrl::TextAfterColon(u":x：y"), "y");
}

TEST(UnescapeNewlines, TurnsEachPairIntoOneNewline) {
    char text[16] = "a\\nb\\n";
    EXPECT_EQ(CtellixCtrl::UnescapeNewlines(text), 2);
    EXPECT_STREQ(text, "a\nb\n");
    EXPECT_EQ(text[5], '\0');
}

TEST_F(CtrlFixture, ResponseCodesA0And93ForgetThePrepaidSignOn) {
    const char* const kSignOn[] = {"Integrate_sign", "SignInDate", "tpktak_8", "tpktak_16"};
    const struct {
        const char* code;
        bool forgets;
    } cases[] = {{"00", false}, {"51", false}, {"96", false}, {"A0", true}, {"93", true}, {"A01", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        for (const char* p : kSignOn) WriteTerParam(&ctrl->ParamDb, p, "1");
        ctrl->LogField39(c.code);
        for (const char* p : kSignOn) EXPECT_EQ(ReadTerParam(&ctrl->ParamDb, p).empty(), c.forgets) << p;
        EXPECT_TRUE(HasRow(LogRows(store()), std::string("39域数据为：") + c.code, "信息"));
    }
}

TEST(ModuleDirectory, IsTheFolderOfTheCodeNotOfTheProgram) {
    // The kit is linked into this test program: its folder is the program's.
    EXPECT_EQ(CtellixCtrl::GetModuleDirectory(), std::filesystem::canonical(SUITE_TEST_DIR));
}
