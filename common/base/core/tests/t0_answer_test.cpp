#include "base/t0_answer.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/passthrough_replies.h"

TEST(T0Answer, ParseTableWithTruncatedAnswers) {
    const std::string good =
        "1"
        "000000012345"
        "000000000000"
        "004"
        "ABCD"
        "02"
        "000"
        ""
        "17";
    const auto t = ParseT0Answer(good);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->enabled);
    EXPECT_EQ(t->amount1, "123.45");
    EXPECT_EQ(t->amount2, "0.00");
    EXPECT_EQ(t->text1, "ABCD");
    EXPECT_EQ(t->code1, "02");
    EXPECT_EQ(t->feeTip, "");
    EXPECT_EQ(t->closingCode, "17");
    const auto off = ParseT0Answer("0" + good.substr(1));
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->enabled);
    EXPECT_EQ(off->text1, "ABCD");
    // Lengths count GBK bytes: "你好" is four, "费率!" five.
    const auto tip = ParseT0Answer(
        "1"
        "000000000100"
        "000000000200"
        "004"
        "你好"
        "01"
        "005"
        "费率!"
        "09");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->amount1, "1.00");
    EXPECT_EQ(tip->feeTip, "费率!");
    // Every cut is checked: each shorter answer fails, as do lengths that are not digits.
    for (std::size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(ParseT0Answer(good.substr(0, n)));
    }
    EXPECT_FALSE(ParseT0Answer("1000000012345000000000000999ABCD0200017"));  // L1 past the end
    EXPECT_FALSE(ParseT0Answer("100000001234500000000000000-ABCD0200017"));
}

// The front-end simulator's default answer is one the client can cut, so the
// sign-in against it fills the T+0 fields and logs no failure.
TEST(T0Answer, TheSimulatorsDefaultAnswerIsWhole) {
    const auto t = ParseT0Answer(sim::kT0Data);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->enabled);
    EXPECT_EQ(t->amount1, "0.60");
    EXPECT_EQ(t->amount2, "500000.00");
    EXPECT_EQ(t->text1, "T0 ready");
    EXPECT_EQ(t->closingCode, "00");
}
