/*
 * Compares the hex XXTEA functions with a second implementation and pins their handling of edge
 * arguments. Expected packs text and key into 32-bit words, runs PaperBtea over them and writes
 * the words back as hex, so it covers the whole path of XxteaEncryptHex for ASCII input. Other
 * tests decrypt as well, and check that a wrong key or a damaged text gives no value instead of
 * garbled text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypto/hex.h"
#include "crypto/xxtea.h"

using namespace crypto;

namespace {

// The corrected Block TEA as published by D. Wheeler and R. Needham
// ("Correction to xtea", 1998), encoding half, written out independently.
#define MX (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z)))
// Works in place on n words and needs n of at least 2, which the length word ensures for a text
// that is not empty. The number of rounds falls as n grows: 6 + 52 / 2 = 32 for two words, 6 + 52
// / 26 = 8 for 26.
void PaperBtea(std::uint32_t* v, int n, const std::uint32_t k[4]) {
    std::uint32_t z = v[n - 1], y, sum = 0, e;
    int p, q = 6 + 52 / n;
    while (q-- > 0) {
        sum += 0x9E3779B9;
        e = (sum >> 2) & 3;
        for (p = 0; p < n - 1; p++) y = v[p + 1], z = v[p] += MX;
        // The loop leaves p at n - 1, which MX needs for the last word's key index; its right
        // neighbour is the first word, already changed in this round.
        y = v[0];
        z = v[n - 1] += MX;
    }
}
#undef MX

// What XxteaEncryptHex must give for an ASCII text and key.
std::string Expected(const std::string& text, const std::string& key) {
    // Text words rounded up, plus one for the length: 5 bytes give 8 / 4 + 1 = 3 words, hence 24
    // hex characters.
    const int n = static_cast<int>((text.size() + 3) / 4 + 1);
    std::vector<std::uint32_t> v(n, 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        v[i / 4] |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[i])) << (8 * (i % 4));
    v[n - 1] = static_cast<std::uint32_t>(text.size());
    std::uint32_t k[4] = {};
    for (std::size_t i = 0; i < key.size() && i < 16; ++i)
        k[i / 4] |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(key[i])) << (8 * (i % 4));
    PaperBtea(v.data(), n, k);
    std::vector<std::uint8_t> b(4 * n);
    // Bytes come out lowest first, the order in which the text was packed.
    for (int i = 0; i < 4 * n; ++i) b[i] = static_cast<std::uint8_t>(v[i / 4] >> (8 * (i % 4)));
    return *HexEncode(b.data(), b.size());
}

}  // namespace

TEST(Xxtea, AgreesWithThePublishedAlgorithmAndKeepsItsLengths) {
    std::mt19937 rng(6);
    const struct {
        std::string text;
        std::size_t hexChars;
    } cases[] = {{"a", 16},    {"12345678", 24}, {"123", 16},
                 {"1234", 16}, {"12345", 24},    {std::string(100, 'q'), 208}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto hex = XxteaEncryptHex(c.text.c_str(), "71846268");
        ASSERT_TRUE(hex);
        EXPECT_EQ(hex->size(), c.hexChars);
        EXPECT_EQ(*hex, Expected(c.text, "71846268"));
        EXPECT_EQ(XxteaDecryptHex(hex->c_str(), "71846268"), c.text);
    }
}

TEST(Xxtea, KeyIsZeroFilledOrCutToSixteenBytes) {
    const std::string text = "secret-ish";
    // Up to 16 ASCII bytes: the key followed by zero bytes.
    EXPECT_EQ(*XxteaEncryptHex(text.c_str(), "abc"), Expected(text, std::string("abc\0\0\0\0", 7)));
    // Longer: only the first 16 bytes count.
    EXPECT_EQ(*XxteaEncryptHex(text.c_str(), "0123456789abcdefXYZ"),
              *XxteaEncryptHex(text.c_str(), "0123456789abcdef"));
    // The sixteenth byte still counts.
    EXPECT_NE(*XxteaEncryptHex(text.c_str(), "0123456789abcde"),
              *XxteaEncryptHex(text.c_str(), "0123456789abcdef"));
}

TEST(Xxtea, GbkTextTravelsAsUtf8) {
    const std::string gbk = "温馨提示";  // GBK bytes at run time
    ASSERT_EQ(gbk.size(), 8u);
    const auto hex = XxteaEncryptHex(gbk.c_str(), "71846268");
    ASSERT_TRUE(hex);
    EXPECT_EQ(hex->size(), 8u * (12 / 4 + 1));  // 12 bytes of UTF-8 plus the length word
    EXPECT_EQ(XxteaDecryptHex(hex->c_str(), "71846268"), gbk);
}

TEST(Xxtea, EdgeArgumentsAndDamagedTexts) {
    EXPECT_EQ(XxteaEncryptHex(nullptr, "k"), std::nullopt);
    EXPECT_EQ(XxteaEncryptHex("t", nullptr), std::nullopt);
    EXPECT_EQ(XxteaEncryptHex("", "k"), "");
    EXPECT_EQ(XxteaEncryptHex("text", ""), "text");
    EXPECT_EQ(XxteaEncryptHex(std::string(kXxteaMaxTextBytes + 1, 'x').c_str(), "k"), std::nullopt);
    EXPECT_TRUE(XxteaEncryptHex(std::string(kXxteaMaxTextBytes, 'x').c_str(), "k"));

    EXPECT_EQ(XxteaDecryptHex(nullptr, "k"), std::nullopt);
    EXPECT_EQ(XxteaDecryptHex("AB", nullptr), std::nullopt);
    EXPECT_EQ(XxteaDecryptHex("", "k"), "");
    EXPECT_EQ(XxteaDecryptHex("ABCD", ""), "ABCD");
    // One character over the limit is handed back unchanged, not refused as in encryption.
    const std::string tooLong(kXxteaMaxHexChars + 1, 'A');
    EXPECT_EQ(XxteaDecryptHex(tooLong.c_str(), "k"), tooLong);

    const std::string hex = *XxteaEncryptHex("password1", "71846268");
    EXPECT_EQ(XxteaDecryptHex(hex.c_str(), "wrongkey"), std::nullopt);
    std::string damaged = hex;
    // Swaps the last digit for one that surely differs, while the length and the hex alphabet stay
    // valid.
    damaged[damaged.size() - 1] = damaged.back() == '0' ? '1' : '0';
    EXPECT_EQ(XxteaDecryptHex(damaged.c_str(), "71846268"), std::nullopt);
    EXPECT_EQ(XxteaDecryptHex("A", "71846268"),
              std::nullopt);  // one word stays as it is: length out of range
}
