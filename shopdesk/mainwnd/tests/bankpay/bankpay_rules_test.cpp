#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/json_text.h"
#include "mainwnd/bankpay_rules.h"

using bankpay::AmountCheck;

TEST(BankpayRules, AmountLimitsAndFenTexts) {
    const struct {
        const char* text;
        AmountCheck check;
        const char* fen;  // for accepted amounts
    } cases[] = {
        {"0.99", AmountCheck::BelowMinimum, nullptr}, {"1.00", AmountCheck::Ok, "000000000100"},
        {"12.5", AmountCheck::Ok, "000000001250"},    {"12.50", AmountCheck::Ok, "000000001250"},
        {"12.34", AmountCheck::Ok, "000000001234"},   {"500000.00", AmountCheck::Ok, "000050000000"},
        {"500000.01", AmountCheck::AboveMaximum, nullptr}, {"abc", AmountCheck::BelowMinimum, nullptr},
        {"", AmountCheck::Empty, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double amount = -1;
        EXPECT_EQ(bankpay::CheckAmount(c.text, &amount), c.check);
        if (c.fen) {
            EXPECT_EQ(bankpay::AmountInFen(amount), c.fen);
        }
    }
}

TEST(BankpayRules, OrderInfoBlockFields) {
    OrderInfoBlock b = bankpay::MakeOrderInfoBlock("000000001250");
    bankpay::SetBlockOrderNo(b, "OFF20261227000001");
    const char* raw = reinterpret_cast<const char*>(&b);
    EXPECT_STREQ(raw, "OFF20261227000001");
    EXPECT_STREQ(raw + 32, "N");
    EXPECT_STREQ(raw + 37, "C");
    EXPECT_STREQ(raw + 42, "1");
    EXPECT_STREQ(raw + 52, "000000001250");
    EXPECT_STREQ(raw + 66, "000000001250");
    EXPECT_STREQ(raw + 80, "1");
    EXPECT_EQ(raw[31], '\0');
}

TEST(BankpayRules, OrderTextGetsItsOrderNumberOnce) {
    const std::string text = bankpay::BuildOrderText("N+1+消费+898440358120001+##ABC", {"G01", "商品\"一\""},
                                                     "12.50", "000000001250");
    ASSERT_EQ(text.find('\n'), std::string::npos);
    Json::Value v;
    ASSERT_TRUE(ParseJsonText(text, v));
    EXPECT_EQ(v["TotalPrice"].asString(), "000000001250");
    EXPECT_EQ(v["good1"]["GoodsName"].asString(), "商品\"一\"");  // a quote cannot break the text
    EXPECT_FALSE(v.isMember("OrderNo"));

    const std::string with = bankpay::PutOrderNo(text, "OFF1");
    ASSERT_TRUE(ParseJsonText(with, v));
    EXPECT_EQ(v["OrderNo"].asString(), "OFF1");
    EXPECT_EQ(v["good1"]["GoodsName"].asString(), "商品\"一\"");
    EXPECT_EQ(bankpay::PutOrderNo(with, "OFF2"), with);  // a retry keeps the order's number
}

TEST(BankpayRules, ReceiptMatchesGoldenGbkText) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/receipt_golden.txt", std::ios::binary);
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(golden.empty());
    const std::string text = bankpay::BuildReceiptText({"岚帆台测试商户", "cashier01", "OFF0001",
                                                        "2026-12-27 10:00:00",
                                                        "测试商品\n         1      12.50      12.50\n", "12.5"});
    EXPECT_EQ(text, golden);
}

TEST(BankpayRules, ErrorCodeLineNamesMissingCodes) {
    EXPECT_EQ(bankpay::ErrorCodeLine("8888", ""), "错误码：[ 8888] [ (null)]");
}
