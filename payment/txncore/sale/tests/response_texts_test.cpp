#include "sale/response_texts.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace txncore::sale;

TEST(BankRespText, ReadsTheFieldAsHexAndMarksCodesThatNeedASignIn) {
    const struct {
        const char* code;
        int len;
        const char* text;
        int result;
    } cases[] = {
        {"000", 3, "承兑或交易成功", 0},
        {"00 ", 3, "承兑或交易成功", 0},
        {" 00", 3, "承兑或交易成功", 0},
        {"01", 2, "查发卡行", kSignInAgain},
        {"01 ", 3, "查发卡行", kSignInAgain},
        {"051", 3, "账户内余额不足", 0},
        {"0A", 2, "未知错误", 0},
        {"0x1", 3, "未知错误", 0},
        {"A0", 2, "MAC校验错,可重新签到作交易", kSignInAgain},
        {"a0", 2, "MAC校验错,可重新签到作交易", kSignInAgain},
        {"77", 2, "需要向网络中心签到,POS批次与网络中心不一致", kSignInAgain},
        {"94", 2, "重复交易,查询网络中心，可重新签到作交易", kSignInAgain},
        {"99", 2, "PIN格式错,可重新签到作交易", kSignInAgain},
        {"22", 2, "怀疑操作有误,POS状态与中心不符，可重新签到", kSignInAgain},
        {"55", 2, "不正确的PIN,密码输错", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        char out[512];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(BankRespText(c.code, c.len, out), c.result);
        EXPECT_STREQ(out, c.text);
    }
}

TEST(BankRespText, MissingArgumentsLeaveTheOutputAlone) {
    char out[512] = "keep";
    EXPECT_EQ(BankRespText("01", 0, out), -1);
    EXPECT_EQ(BankRespText(nullptr, 2, out), -1);
    EXPECT_STREQ(out, "keep");
}

TEST(SignInAnswerText, ServiceRowsCarryThePhoneAndTheCodeIsNeverAFormat) {
    std::string out = "unchanged";
    EXPECT_TRUE(SignInAnswerText(0, "51", out, "4000000000"));
    EXPECT_EQ(out, "卡余额不足，请联系客服：4000000000 返回码：51");
    EXPECT_TRUE(SignInAnswerText(10, "51", out, "4000000000"));
    EXPECT_EQ(out, "卡积分不足，请联系客服：4000000000 返回码：51");
    EXPECT_TRUE(SignInAnswerText(0, "A0", out, "4000000000"));
    EXPECT_EQ(out, "MAC鉴别失败，请重新交易，返回码：A0");
    out = "unchanged";
    EXPECT_FALSE(SignInAnswerText(0, "%s", out, "1"));
    EXPECT_FALSE(SignInAnswerText(0, "5", out, "1"));
    EXPECT_EQ(out, "unchanged");
}
