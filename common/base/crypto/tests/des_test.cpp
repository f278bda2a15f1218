#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypto/des.h"
#include "crypto/hex.h"
#include "openssl_ref.h"

using namespace crypto;

namespace {

std::string Hex16(int (*op)(std::string_view, std::string_view, char*), const std::string& key,
                  const std::string& data) {
    char out[17];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(op(key, data, out), 0);
    EXPECT_EQ(out[16], '#') << "wrote past the 16 characters";
    return std::string(out, 16);
}

}  // namespace

// Published known-answer vectors.
TEST(Des, KnownAnswerVectors) {
    const struct {
        const char* source;
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        // J. Orlin Grabbe, "The DES Algorithm Illustrated", worked example.
        {"Grabbe", "133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        // FIPS 81 Appendix B ("Now is t").
        {"FIPS 81", "0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        // NIST SP 800-17 Table A.1, variable plaintext known-answer test.
        {"SP 800-17 round 1", "0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
        {"SP 800-17 round 2", "0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Hex16(DesEncryptHex, c.key, c.plain), c.cipher);
        EXPECT_EQ(Hex16(DesDecryptHex, c.key, c.cipher), c.plain);
    }
    // NIST SP 800-67 Rev. 1 Appendix B, three-key triple DES, first block.
    EXPECT_EQ(
        Hex16(TripleDes3EncryptHex, "0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123", "5468652071756663"),
        "A826FD8CE53B855F");
}

TEST(Des, BlockFormsAgreeWithOpenSsl) {
    std::mt19937 rng(1);
    for (int n = 0; n < 200; ++n) {
        const auto key = ref::FromHex(ref::RandomHex(rng, 8));
        const auto in = ref::FromHex(ref::RandomHex(rng, 8));
        std::uint8_t mine[8], theirs[8];
        DesBlock(in.data(), mine, key.data(), 1);
        ref::Des(in.data(), theirs, key.data(), true);
        ASSERT_EQ(0, std::memcmp(mine, theirs, 8));
        DesBlock(in.data(), mine, key.data(), 0);
        ref::Des(in.data(), theirs, key.data(), false);
        ASSERT_EQ(0, std::memcmp(mine, theirs, 8));
        // In place.
        std::uint8_t buf[8];
        std::memcpy(buf, in.data(), 8);
        DesEncryptBlock(buf, buf, key.data());
        DesDecryptBlock(buf, buf, key.data());
        ASSERT_EQ(0, std::memcmp(buf, in.data(), 8));
    }
}

TEST(Des, TripleDesAgreesWithOpenSsl) {
    std::mt19937 rng(2);
    for (int n = 0; n < 100; ++n) {
        const std::string k = ref::RandomHex(rng, 24);
        const std::string data = ref::RandomHex(rng, 8);
        const auto kb = ref::FromHex(k);
        auto block = ref::FromHex(data);
        const std::uint8_t* k1 = kb.data();
        const std::uint8_t* k2 = kb.data() + 8;
        const std::uint8_t* k3 = kb.data() + 16;
        std::uint8_t b[8];
        std::memcpy(b, block.data(), 8);

        // Two-key: E1 D2 E1 and its inverse.
        std::uint8_t e2[8];
        ref::Des(b, e2, k1, true);
        ref::Des(e2, e2, k2, false);
        ref::Des(e2, e2, k1, true);
        const std::string key2 = k.substr(0, 32);
        EXPECT_EQ(Hex16(TripleDesEncryptHex, key2, data), ref::ToHex(e2, 8));
        EXPECT_EQ(Hex16(TripleDesDecryptHex, key2, ref::ToHex(e2, 8)), data);

        // Three-key: E1 D2 E3, decrypt D3 E2 D1.
        std::uint8_t e3[8];
        ref::Des(b, e3, k1, true);
        ref::Des(e3, e3, k2, false);
        ref::Des(e3, e3, k3, true);
        EXPECT_EQ(Hex16(TripleDes3EncryptHex, k, data), ref::ToHex(e3, 8));
        EXPECT_EQ(Hex16(TripleDes3DecryptHex, k, ref::ToHex(e3, 8)), data);
    }
}

TEST(Des, RunsOfBlocksAgreeWithOneBlockAtATime) {
    std::mt19937 rng(5);
    for (const std::size_t blocks : {std::size_t(1), std::size_t(2), std::size_t(27)}) {
        const auto kb = ref::FromHex(ref::RandomHex(rng, 24));
        const auto text = ref::FromHex(ref::RandomHex(rng, 8 * blocks));
        const DesKey single(kb.data());
        const DesTripleKey triple(kb.data(), kb.data() + 8, kb.data() + 16);
        std::vector<std::uint8_t> want(text.size()), run(text.size()), inPlace = text;
        for (std::size_t at = 0; at < text.size(); at += 8) {
            ref::Des(text.data() + at, want.data() + at, kb.data(), true);
            ref::Des(want.data() + at, want.data() + at, kb.data() + 8, false);
            ref::Des(want.data() + at, want.data() + at, kb.data() + 16, true);
        }
        triple.EncryptBlocks(text.data(), run.data(), blocks);
        EXPECT_EQ(run, want) << blocks;
        triple.EncryptBlocks(inPlace.data(), inPlace.data(), blocks);
        EXPECT_EQ(inPlace, want) << blocks;
        triple.DecryptBlocks(inPlace.data(), inPlace.data(), blocks);
        EXPECT_EQ(inPlace, text) << blocks;

        for (std::size_t at = 0; at < text.size(); at += 8)
            ref::Des(text.data() + at, want.data() + at, kb.data(), true);
        single.EncryptBlocks(text.data(), run.data(), blocks);
        EXPECT_EQ(run, want) << blocks;
        single.DecryptBlocks(run.data(), run.data(), blocks);
        EXPECT_EQ(run, text) << blocks;
    }
}

TEST(Des, TwoKeyWithEqualHalvesIsSingleDes) {
    std::mt19937 rng(3);
    for (int n = 0; n < 20; ++n) {
        const std::string k = ref::RandomHex(rng, 8);
        const std::string data = ref::RandomHex(rng, 8);
        EXPECT_EQ(Hex16(TripleDesEncryptHex, k + k, data), Hex16(DesEncryptHex, k, data));
    }
}

TEST(Des, HexTextFormHasFourTrailingZeroCharacters) {
    const std::string enc = DesEncryptHexText("4E6F772069732074", "0123456789ABCDEF");
    ASSERT_EQ(enc.size(), 20u);
    EXPECT_EQ(enc.substr(0, 16), "3FA40E8A984D4815");
    EXPECT_EQ(enc.substr(16), std::string(4, '\0'));
    EXPECT_EQ(DesDecryptHexText("3FA40E8A984D4815", "0123456789ABCDEF").substr(0, 16), "4E6F772069732074");
}

TEST(Des, ZeroCharacterPaddingReadsAsD0Bytes) {
    // Callers fill a short last block with zero characters and rely on this.
    std::string padded("41", 2);
    padded.append(14, '\0');
    std::uint8_t bytes[8];
    HexToBytes(padded, 16, bytes);
    EXPECT_EQ(bytes[0], 0x41);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(bytes[i], 0xD0) << i;
    // A short argument reads the same as the zero-filled one.
    EXPECT_EQ(Hex16(DesEncryptHex, "0123456789ABCDEF", "41"),
              Hex16(DesEncryptHex, "0123456789ABCDEF", padded));
}

namespace {

std::array<std::uint8_t, 8> RefMac(const std::uint8_t* key, const std::string& text) {
    std::array<std::uint8_t, 8> acc{};
    for (std::size_t off = 0; off < text.size(); off += 8) {
        for (std::size_t i = 0; i < 8; ++i)
            acc[i] ^= off + i < text.size() ? static_cast<std::uint8_t>(text[off + i]) : 0;
        for (int n = 0; n < 8; ++n) ref::Des(acc.data(), acc.data(), key, true);
    }
    return acc;
}

}  // namespace

TEST(DesTextMac, AgreesWithOpenSslAndRefusesLongTexts) {
    const std::uint8_t key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    const struct {
        std::string text;
        int rc;
    } cases[] = {{"", 0},
                 {"12345678", 0},
                 {"123456789", 0},  // two blocks, the second with seven zero bytes
                 {std::string(500, 'x'), 0},
                 {std::string(501, 'x'), -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        std::array<std::uint8_t, 8> out;
        out.fill(0xEE);
        EXPECT_EQ(DesTextMac(key, out.data(), c.text), c.rc);
        if (c.rc == 0)
            EXPECT_EQ(out, RefMac(key, c.text));
        else
            EXPECT_EQ(out, (std::array<std::uint8_t, 8>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    }
    std::array<std::uint8_t, 8> empty;
    DesTextMac(key, empty.data(), "");
    EXPECT_EQ(empty, (std::array<std::uint8_t, 8>{}));
    // Nine characters differ from the first eight alone.
    std::array<std::uint8_t, 8> eight, nine;
    DesTextMac(key, eight.data(), "12345678");
    DesTextMac(key, nine.data(), "123456789");
    EXPECT_NE(eight, nine);
}

TEST(DesPinBlock, AgreesWithOpenSsl) {
    std::mt19937 rng(4);
    for (int n = 0; n < 50; ++n) {
        const std::string a = ref::RandomHex(rng, 8), b = ref::RandomHex(rng, 8);
        const std::string data = ref::RandomHex(rng, 8), acct = ref::RandomHex(rng, 6);
        const auto ka = ref::FromHex(a), kb = ref::FromHex(b), d = ref::FromHex(data),
                   ac = ref::FromHex(acct);
        std::uint8_t t[8], r[8];
        ref::Des(d.data(), t, ka.data(), false);
        for (int i = 0; i < 7; ++i) r[i] = t[i + 1];
        r[7] = 0xFF;
        for (int i = 0; i < 6; ++i) r[i + 2] ^= ac[i];
        ref::Des(r, r, kb.data(), true);

        char out[18];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(DesPinBlock(a, b, data, acct, out), 0);
        EXPECT_EQ(std::string(out), ref::ToHex(r, 8));
        EXPECT_EQ(out[17], '#');
    }
}
