#include "outside/bar_text.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace txncore::outside;

namespace {

TEST(BarText, OrderTextFieldsGoIntoTheirWidths) {
    const struct {
        const char* text;
        BarParse result;
        const char* creator;
        const char* totalNum;
    } cases[] = {
        {"|c|o|1|2|1|100|120|3|", BarParse::Ok, "c", "3"},
        {"|c|o|1|2|1|100|120|3", BarParse::TooFewFields, "", ""},  // nine bars needed
        {"|c|o|1|2|1|100|120|3|extra|", BarParse::Ok, "c", "3"},
        {"x|c|o|1|2|1|100|120|", BarParse::Ok, "", "120"},  // no leading bar: the first character is lost
        {"||||||||", BarParse::TooFewFields, "", ""},
        {"|||||||||", BarParse::Ok, "", ""},
        {"", BarParse::TooFewFields, "", ""},
        {"|c|o|123456|2|1|100|120|3|", BarParse::FieldTooLong, "", ""},  // OrderType holds 5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OnewayOrderInfo info{};
        EXPECT_EQ(ParseOrderText(c.text, info), c.result);
        if (c.result != BarParse::Ok) continue;
        EXPECT_EQ(FieldText(info.OrderCreator), c.creator);
        EXPECT_EQ(FieldText(info.TotalNum), c.totalNum);
    }
    OnewayOrderInfo info{};
    EXPECT_EQ(ParseOrderText(nullptr, info), BarParse::TooFewFields);
}

TEST(BarText, AFieldOfExactlyItsWidthStaysUnterminated) {
    OnewayOrderInfo info{};
    std::memset(&info, 'x', sizeof info);
    ASSERT_EQ(ParseOrderText("|c|o|12345|2|1|100|120|3|", info), BarParse::Ok);
    EXPECT_EQ(std::memcmp(info.OrderType, "12345", 5), 0);
    EXPECT_EQ(FieldText(info.OrderType), "12345");
    EXPECT_EQ(info.OrderSrc[0], '2');
    EXPECT_EQ(info.OrderSrc[1], '\0');  // zeroed to its width before the copy
}

TEST(BarText, GoodsTextMustHoldEveryEntry) {
    const std::string one = "|g1|n1|1|1|1|1|1|r1|";
    const struct {
        std::string text;
        int count;
        BarParse result;
    } cases[] = {
        {one, 1, BarParse::Ok},
        {one, 2, BarParse::TooFewFields},
        {one + "g2|n2|2|2|2|2|2|r2|", 2, BarParse::Ok},
        {one + "g2|n2|2|2|2|2|2|r2|", 1, BarParse::Ok},  // extra entries ignored
        {"", 0, BarParse::Ok},
        {"|g1|n1|1|123456789|1|1|1|r1|", 1, BarParse::FieldTooLong},  // Num holds 8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.count));
        OrderGoodsEntry goods[2]{};
        EXPECT_EQ(ParseGoodsText(c.text.c_str(), goods, c.count), c.result);
        if (c.result == BarParse::Ok && c.count == 2) {
            EXPECT_EQ(FieldText(goods[1].Remark), "r2");
        }
    }
}

TEST(BarText, GoodsCountIsANumberInRange) {
    const struct {
        const char* text;
        int kinds;
    } cases[] = {{"0", 0}, {"2", 2}, {"9999", 9999}, {"10000", -1}, {"-1", -1}, {"", -1}, {"1a", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OnewayOrderInfo info{};
        std::memcpy(info.goodkindes, c.text, std::strlen(c.text));
        EXPECT_EQ(GoodsKinds(info), c.kinds);
    }
}

TEST(BarText, ResultBlockTravelsAsSeventeenFields) {
    PayBckInfo b{};
    std::memcpy(b.OrderNo, "00000000000000000042", 20);
    std::memcpy(b.RespCode, "000", 3);
    std::memset(b.IssueBank, 'I', sizeof b.IssueBank);  // a full field has no terminator
    std::memcpy(b.Amount, "000000001000", 12);
    const std::string text = PayBckText(b);
    EXPECT_EQ(text, "|00000000000000000042||||||000|||||" + std::string(32, 'I') + "|||||000000001000|");
    PayBckInfo back{};
    ASSERT_EQ(ParsePayBckText(text.c_str(), back), BarParse::Ok);
    EXPECT_EQ(PayBckText(back), text);
    EXPECT_EQ(ParsePayBckText("|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|", back), BarParse::TooFewFields);
}

}  // namespace
