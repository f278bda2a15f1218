#include "hostlink/hex_checked.h"

#include <gtest/gtest.h>

#include <string>

using namespace brisko;

TEST(HexTextToBytesChecked, AllOrNothing) {
    const struct { const char* text; std::size_t cap; bool ok; std::string bytes; } cases[] = {
        {"1a2B", 8, true, "\x1A\x2B"}, {"1a2", 8, true, "\x1A"},  // odd last character ignored
        {"1a2G", 8, false, ""},        {"1a2 ", 8, false, ""},
        {"1", 8, false, ""},           {"", 8, false, ""},
        {"1a2b", 1, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint8_t out[8] = {};
        std::size_t n = 99;
        EXPECT_EQ(HexTextToBytesChecked(c.text, out, c.cap, &n), c.ok);
        if (c.ok) EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.bytes);
        else EXPECT_EQ(out[0], 0);
    }
    std::uint8_t out[2];
    EXPECT_FALSE(HexTextToBytesChecked(nullptr, out, 2));
}

TEST(BytesToHexUpper, UpperCaseWithTerminator) {
    const std::uint8_t b[] = {0x0F, 0xA1, 0x00};
    char out[7];
    ASSERT_TRUE(BytesToHexUpper(b, 3, out, sizeof out));
    EXPECT_STREQ(out, "0FA100");
    EXPECT_FALSE(BytesToHexUpper(b, 3, out, 6));
}
