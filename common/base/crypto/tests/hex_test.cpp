/*
 * Checks the hex helpers at their edges: how stray and unpaired characters decode, where encoding
 * refuses its input, and which writers end their output with a zero byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/hex.h"

using namespace crypto;

TEST(Hex, DecodeAcceptsBothCasesAndCountsOthersAs255) {
    const struct {
        std::string in;
        std::vector<std::uint8_t> out;
    } cases[] = {
        {"", {}},
        {"0aFF", {0x0A, 0xFF}},
        {"abCD", {0xAB, 0xCD}},
        {"1", {0x0F}},  // (1 * 16 + 255) mod 256
        {"A", {0x9F}},
        {"zz", {0xEF}},  // (255 * 16 + 255) mod 256
        {"12z", {0x12, 0xEF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(HexDecode(c.in), c.out);
    }
}

TEST(Hex, EncodeIsUpperCaseAndBounded) {
    const std::uint8_t b[] = {0x00, 0xAB, 0x7F, 0xFE};
    EXPECT_EQ(HexEncode(b, 4), "00AB7FFE");
    EXPECT_EQ(HexEncode(nullptr, 0), std::nullopt);
    std::vector<std::uint8_t> big(kHexEncodeMaxBytes + 1, 1);
    EXPECT_EQ(HexEncode(big.data(), big.size()), std::nullopt);
    EXPECT_EQ(HexEncode(big.data(), kHexEncodeMaxBytes)->size(), 2 * kHexEncodeMaxBytes);

    // Room for eight digits, the terminator and one spare byte; the '#' filling proves that a
    // terminator found later was written by the call.
    char out[10];
    std::memset(out, '#', sizeof out);
    BytesToHex(b, 4, out);
    EXPECT_STREQ(out, "00AB7FFE");
    std::memset(out, '#', sizeof out);
    BytesToHexRaw(b, 2, out);
    // The raw form adds no terminator, so the fifth byte keeps its '#'.
    EXPECT_EQ(std::string(out, 5), "00AB#");
}

TEST(Hex, ToBytesOddLastCharacterHasLowNibbleZero) {
    std::uint8_t out[3] = {0x11, 0x11, 0x11};
    HexToBytes("12A", 3, out);
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0xA0);
    // Three characters fill only two bytes, so the third stays untouched.
    EXPECT_EQ(out[2], 0x11);
}
