#include "codec/conversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace codec;

namespace {
std::string bytesOf(const std::uint8_t* b, int n) {
    return std::string(reinterpret_cast<const char*>(b), n);
}
}  // namespace

TEST(HexTextToBytes, StopsAtTheFirstBadPair) {
    const struct {
        const char* text;
        int len;
        int cap;
        int result;
        std::string bytes;
    } cases[] = {
        {"1A2B", 4, 1, 1, "\x1A"},  {"1A2B", 4, 8, 2, "\x1A\x2B"},
        {"1A 2B", 5, 8, 1, "\x1A"},                            // blank in the high position stops
        {"1 ", 2, 8, 1, "\x10"},                               // blank in the low position reads as 0
        {"1G", 2, 8, 0, ""},        {"a1B", 3, 8, 1, "\xA1"},  // odd length: the last character is ignored
        {"G1", 2, 8, 0, ""},        {"1", 1, 8, 0, ""},
        {"1A2B", 4, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint8_t out[8] = {};
        const int n = HexTextToBytes(c.text, c.len, out, c.cap);
        EXPECT_EQ(n, c.result);
        EXPECT_EQ(bytesOf(out, n), c.bytes);
    }
    std::uint8_t out[2];
    EXPECT_EQ(HexTextToBytes(nullptr, 4, out, 2), 0);
    EXPECT_EQ(HexTextToBytes("1A", 2, nullptr, 2), 0);
}

TEST(HexTextToInt, SkipsBlanksAndRejectsOtherCharacters) {
    EXPECT_EQ(HexTextToInt("00 1F", 5), 31);
    EXPECT_EQ(HexTextToInt("1X", 2), -1);
    EXPECT_EQ(HexTextToInt("ff", 2), 255);
    EXPECT_EQ(HexTextToInt("100000001", 9), 1);  // wraps past 32 bits
    EXPECT_EQ(HexTextToInt(nullptr, 2), -1);
    EXPECT_EQ(DigitsToIntSkipSpaces("12 3X4", 6), 123);
    EXPECT_EQ(DigitsToIntSkipSpaces(nullptr, 6), 0);
    EXPECT_EQ(DigitsToIntSkipSpaces("99", 1), 9);  // only the given length is read
}

TEST(Digits, AreRightAlignedAndCutToTheWidth) {
    const struct {
        std::int64_t value;
        int width;
        std::string out;
    } cases[] = {
        {12345, 3, "345"}, {12345, 8, "00012345"}, {0, 4, "0000"}, {123456789012LL, 12, "123456789012"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        char buf[16] = {};
        Int64ToDigits(c.value, buf, c.width);
        EXPECT_EQ(std::string(buf), c.out);
        if (c.value <= 0xFFFFFFFF) {
            char u[16] = {};
            UIntToDigits(static_cast<std::uint32_t>(c.value), u, c.width);
            EXPECT_EQ(std::string(u), c.out);
        }
    }
    char buf[4] = {};
    IntToDigits(-5, buf, 3);
    EXPECT_STREQ(buf, "000");
    UIntToDigits(1, nullptr, 3);  // no buffer: nothing happens
}

TEST(Bcd, AmountsAndDigitsRoundTrip) {
    std::uint8_t b[6];
    AmountToBcd6(1234, b);
    EXPECT_EQ(bytesOf(b, 6), std::string("\0\0\0\0\x12\x34", 6));
    AmountToBcd6(4294967295u, b);
    EXPECT_EQ(bytesOf(b, 6), std::string("\x00\x42\x94\x96\x72\x95", 6));
    char d[5] = {};
    const std::uint8_t in[] = {0x3F, 0x12};
    BcdToDigits(in, 2, d);
    EXPECT_STREQ(d, "3?12");
}

TEST(HexDigits, ValuesAndPairs) {
    const struct {
        char c;
        int v;
    } digits[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'=', 13}, {'g', 0}, {' ', 0}};
    for (const auto& c : digits) {
        SCOPED_TRACE(c.c);
        EXPECT_EQ(HexDigitValue(c.c), c.v);
    }
    EXPECT_EQ(HexPairToByte("2="), 0x2D);
    EXPECT_EQ(HexPairToByte("xy"), 0x00);
    EXPECT_EQ(HexPairToByte(nullptr), 93);

    const std::uint8_t bytes[] = {0xAB, 0x01, 0xFF};
    char out[8];
    std::memset(out, 'z', sizeof out);
    EXPECT_EQ(BytesToHexLower(bytes, 3, out, 5), 4);
    EXPECT_STREQ(out, "ab01");
    EXPECT_EQ(BytesToHexLower(bytes, 3, out, 7), 6);
    EXPECT_STREQ(out, "ab01ff");
    EXPECT_EQ(BytesToHexLower(bytes, 3, out, 1), 0);
    EXPECT_EQ(BytesToHexLower(bytes, 0, out, 8), 0);
}

TEST(Trims, StripTheirOwnCharacterSets) {
    const struct {
        const char* in;
        const char* spaces;
        const char* blanks;
    } cases[] = {
        {"  ab c \t\r\n", "ab c", "ab c \t\r\n"},
        {"\tx ", "x", "\tx"},
        {"   ", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string a = c.in, b = c.in;
        EXPECT_STREQ(TrimSpaces(a.data()), c.spaces);
        EXPECT_STREQ(TrimBlanks(b.data()), c.blanks);
    }
    EXPECT_EQ(TrimSpaces(nullptr), nullptr);

    char both[] = "  a b  ";
    EXPECT_STREQ(TrimBlanksBoth(both), "a b");
}

TEST(TrimFillBytes, StripsFfAndNulAtBothEnds) {
    char field[8] = {'\xFF', '\xFF', '1', '2', '\xFF', '\0', '\0', '\0'};
    EXPECT_STREQ(TrimFillBytes(field, 7), "12");
    char fill[4] = {'\xFF', '\xFF', '\xFF', '\0'};
    EXPECT_STREQ(TrimFillBytes(fill, 3), "");
    char none[] = "abc";
    EXPECT_STREQ(TrimFillBytes(none, 3), "abc");
}

TEST(AllCharsEqual, ComparesTheFirstCountCharacters) {
    EXPECT_TRUE(AllCharsEqual("   ", ' ', 3));
    EXPECT_FALSE(AllCharsEqual(" x ", ' ', 3));
    EXPECT_TRUE(AllCharsEqual("x", ' ', 0));
    EXPECT_TRUE(EqualBytes("abc", "abd", 2));
    EXPECT_FALSE(EqualBytes("abc", "abd", 3));
    EXPECT_FALSE(EqualBytes("abc", "abc", 0));
}

TEST(UnescapeNewlines, TurnsBackslashNIntoLineFeeds) {
    char dst[7];
    UnescapeNewlines(dst, sizeof dst, "a\\nb\\x", 6);
    EXPECT_STREQ(dst, "a\nb\\x");
    char small[3];
    UnescapeNewlines(small, sizeof small, "abcdef", 6);  // stays terminated
    EXPECT_STREQ(small, "ab");
    const char withNul[] = {'a', '\0', 'b'};
    UnescapeNewlines(dst, sizeof dst, withNul, 3);
    EXPECT_STREQ(dst, "ab");
}

TEST(WideText, ConvertsGbkBothWays) {
    char16_t wide[16];
    GbkToWide("温馨提示", wide, 15);
    EXPECT_EQ(std::u16string(wide), u"温馨提示");

    char16_t small[4] = {u'x', u'x', u'x', u'x'};
    GbkToWide("温馨提示", small, 3);  // does not fit: the empty text
    EXPECT_EQ(small[0], u'\0');
    char16_t untouched[2] = {u'x', u'\0'};
    GbkToWide("", untouched, 1);
    EXPECT_EQ(untouched[0], u'x');

    char gbk[16];
    EXPECT_EQ(WideToGbk(u"提示ab", gbk, 15), 6);
    EXPECT_STREQ(gbk, "提示ab");
    EXPECT_EQ(WideToGbk(u"\u0e01", gbk, 15), 1);  // not in the code page: the default character
    EXPECT_STREQ(gbk, "?");
    EXPECT_EQ(WideToGbk(u"提示", gbk, 3), 0);
    EXPECT_STREQ(gbk, "");

    const WideString s = u"提示";
    EXPECT_EQ(CStringToGbk(&s, gbk, 15), 4);
    EXPECT_EQ(CStringToGbk(&s, gbk, 2), 0);  // length not below the capacity
    EXPECT_EQ(CStringToGbk(nullptr, gbk, 15), 0);
}

TEST(CompareWideWithText, MatchesOnlyBelow0x80) {
    const WideString zeros = u"00";
    EXPECT_TRUE(CompareWideWithText(&zeros, "00", 2));
    EXPECT_FALSE(CompareWideWithText(&zeros, "00", 3));
    EXPECT_FALSE(CompareWideWithText(&zeros, "01", 2));
    const WideString high = u"\u00e9";
    EXPECT_FALSE(CompareWideWithText(&high, "\xE9", 1));
}
