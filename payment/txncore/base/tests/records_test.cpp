/*
 * Checks the shared records: empty when fresh, fixed-size texts cut and read within their bounds,
 * and identity fields at their byte offsets.
 */
#include "txncore/records.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace txncore;

TEST(Records, FreshRecordsAreEmpty) {
    TxnOrderRecord order;
    EXPECT_TRUE(order.frontEndUrl.empty());
    EXPECT_TRUE(order.merchantNo.empty());
    EXPECT_TRUE(order.cupMerchantNo.empty());
    SaleContext ctx;
    EXPECT_EQ(ReadFixed(ctx.StepCode), "");
    EXPECT_EQ(ctx.customLength, 0);
    PassThroughRequest req;
    EXPECT_TRUE(req.operatorNo.empty() && req.voucherBody.empty());
    EXPECT_EQ(req.message, nullptr);
}

TEST(Records, FixedTextsStayTerminated) {
    SaleContext ctx;
    CopyFixed(ctx.StepCode, "9999");
    EXPECT_EQ(ReadFixed(ctx.StepCode), "9999");
    // Six characters are cut to four, leaving room for the terminator.
    CopyFixed(ctx.StepCode, "123456");  // cut to the field, still terminated
    EXPECT_EQ(ReadFixed(ctx.StepCode), "1234");
    char full[3] = {'a', 'b', 'c'};  // a field without a zero reads to its end
    EXPECT_EQ(ReadFixed(full), "abc");
}

TEST(Records, IdentityBlockFeatureBytes) {
    std::uint8_t raw[kTermIdentitySize] = {};
    // Offsets 53 and 85 must land on index 1, so the two arrays start at 52 and 84.
    raw[53] = 0x02;  // second BiFte byte
    raw[85] = 0x80;  // second ApFte byte
    std::memcpy(raw, "12345678ABCD0101", 16);
    TermIdentityEx id;
    std::memcpy(&id, raw, sizeof id);
    // The fields carry no terminator, so the length is given.
    EXPECT_EQ(std::string(id.terminalNo, 8), "12345678");
    EXPECT_EQ(std::string(id.terminalType, 4), "ABCD");
    EXPECT_EQ(id.BiFte[1], 0x02);
    EXPECT_EQ(id.ApFte[1], 0x80);
}
