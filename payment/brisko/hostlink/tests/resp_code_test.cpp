#include "hostlink/resp_code.h"

#include <gtest/gtest.h>

#include "codec/conversions.h"

using namespace brisko;

TEST(RespCode, TableAndFallBacks) {
    const struct { const char* code; int value; const char16_t* l; const char16_t* s; int cls; } cases[] = {
        {"00", 0, u"承兑或交易成功", u"交易成功", 1},
        {"A0", 160, u"MAC校验错,可重新签到作交易", u"校验错请重新签到", 2},
        {"12", 18, u"无效交易,发卡行不支持的交易", u"发卡行不支持交易", 3},
        {"42", 66, u"无此账户,发卡行找不到此账户", u"请联系发卡方", 2},
        {"98", 152, u"银联收不到发卡行应答", u"交易超时,请重试", 5},
        {"08", 8, u"交易失败", u"交易失败", 3},
        {"10", 16, u"交易失败", u"交易失败", 3},
        {"", -1, u"错误", u"错误", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        if (*c.code) {
            EXPECT_EQ(codec::HexPairToByte(c.code), c.value);
        }
        codec::WideString l = u"old", s = u"old";
        EXPECT_EQ(getactionbyrespcode(c.value, l, s), c.cls);
        EXPECT_EQ(l, c.l);
        EXPECT_EQ(s, c.s);
    }
}

TEST(RespCode, OnlyAcceptedIsClassOneAndEveryListedCodeHasTexts) {
    int listed = 0;
    for (int v = 0; v < 256; ++v) {
        codec::WideString l, s;
        const int cls = getactionbyrespcode(v, l, s);
        EXPECT_EQ(cls == 1, v == 0) << v;
        EXPECT_GE(cls, 1);
        EXPECT_LE(cls, 5);
        if (l != u"交易失败") ++listed;
    }
    EXPECT_EQ(listed, 65);
}
