#include <gtest/gtest.h>

#include <string>

#include "sim/frontend_cipher.h"

namespace c = sim::cipher;

namespace {

std::string bytes(const std::string& hex) {
    return *c::fromHex(hex);
}

}  // namespace

// FIPS 81 appendix B and the classic "Now is t" vector.
TEST(FrontEndCipher, DesMatchesPublishedVectors) {
    EXPECT_EQ(c::toHex(*c::desEcb(bytes("0123456789ABCDEF"), "Now is t", true)), "3FA40E8A984D4815");
    EXPECT_EQ(*c::desEcb(bytes("0123456789ABCDEF"), bytes("3FA40E8A984D4815"), false), "Now is t");
    EXPECT_FALSE(c::desEcb("short", "Now is t", true));
    EXPECT_FALSE(c::desEcb(bytes("0123456789ABCDEF"), "seven b", true));
}

TEST(FrontEndCipher, TwoKeyTripleDesWithEqualHalvesIsSingleDes) {
    const std::string k = bytes("0123456789ABCDEF");
    const std::string data = bytes(
        "0011223344556677"
        "8899AABBCCDDEEFF");
    EXPECT_EQ(c::tripleDesEcb(k + k, data, true), c::desEcb(k, data, true));
    const std::string k2 = bytes("A7C2E95B40D6F18374BE2C90D5A16F3E");
    EXPECT_EQ(c::tripleDesEcb(k2, *c::tripleDesEcb(k2, data, true), false), data);
    EXPECT_NE(c::tripleDesEcb(k2, data, true), c::desEcb(k2.substr(0, 8), data, true));
}

// FIPS 113 / ANSI X9.9 example: the MAC's first 32 bits are F1D30F68.
TEST(FrontEndCipher, DesMacMatchesX99Example) {
    const auto mac = c::desMac(bytes("0123456789ABCDEF"), "7654321 Now is the time for ");
    ASSERT_TRUE(mac);
    EXPECT_EQ(c::toHex(*mac).substr(0, 8), "F1D30F68");
}

// RFC 1321 test suite.
TEST(FrontEndCipher, Md5MatchesRfc1321) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.in);
        EXPECT_EQ(c::md5Hex(t.in), t.out);
    }
}

TEST(FrontEndCipher, EnvelopeSealsWholeBlocksAndOpensBack) {
    const std::string key = "A7C2E95B40D6F18374BE2C90D5A16F3E";
    const struct {
        std::string text;
        std::size_t hexDigits;
    } cases[] = {{"12345678", 16}, {"123456789", 32}, {"{\"a\":\"测试\"}\n", 32}, {"", 0}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.text);
        const auto sealed = c::sealEnvelope(t.text, key);
        ASSERT_TRUE(sealed);
        EXPECT_EQ(sealed->substr(0, 4), "1111");
        EXPECT_EQ(sealed->size(), 4 + t.hexDigits);
        EXPECT_EQ(sealed->substr(4).find_first_not_of("0123456789ABCDEF"), std::string::npos);
        if (t.text.empty()) continue;
        const auto opened = c::openEnvelope(*sealed, key);
        ASSERT_TRUE(opened.ok) << opened.error;
        EXPECT_EQ(opened.text, t.text);
    }
    EXPECT_FALSE(c::sealEnvelope("x", "ABC"));
}

TEST(FrontEndCipher, EnvelopeRefusesDamagedBodies) {
    const std::string key = "A7C2E95B40D6F18374BE2C90D5A16F3E";
    const std::string good = *c::sealEnvelope("{\"AppHead\":{}}\n", key);
    const struct {
        std::string body;
        const char* why;
    } cases[] = {
        {"1111", "empty"},
        {good.substr(0, good.size() - 1), "odd"},
        {good.substr(0, good.size() - 2), "whole number"},
        {"1111" + std::string(15, 'A') + "G", "not a hexadecimal"},
        {"2222" + good.substr(4), "begin with 1111"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.body);
        const auto r = c::openEnvelope(t.body, key);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(t.why), std::string::npos) << r.error;
    }
}
