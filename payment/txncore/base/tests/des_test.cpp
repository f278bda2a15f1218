/*
 * Checks CDES against published vectors, against OpenSSL on random data, and at the edges of key
 * and data length. The crypt helper runs a fresh CDES per call, with direction 0 to encrypt and 1
 * to decrypt, and mode 0 for ECB and 1 for CBC. Its result is compared as a whole vector, so a
 * wrong length fails as surely as a wrong byte.
 */
#include "txncore/des.h"

#include <gtest/gtest.h>
#include <openssl/des.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using txncore::CDES;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes two digits a byte; an odd last digit is dropped, and spaces must be removed beforehand.
Bytes hex(const std::string& s) {
    Bytes b;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        b.push_back(static_cast<std::uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
    return b;
}

// The result is cut to the count Crypt returns, so that count is tested too. A negative keyLen
// means the key's own size.
Bytes crypt(int dir, int mode, const Bytes& in, const Bytes& key, int keyLen = -1) {
    // Input rounded up to whole blocks plus one spare block: 5 bytes get 8 + 8 = 16.
    Bytes out((in.size() + 7) / 8 * 8 + 8, 0xEE);
    const int n =
        CDES().Crypt(dir, mode, in.data(), out.data(), static_cast<std::uint32_t>(in.size()), key.data(),
                     static_cast<std::uint8_t>(keyLen < 0 ? static_cast<int>(key.size()) : keyLen));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// OpenSSL as a second opinion: ECB/CBC (zero IV) with one, two or three keys.
Bytes openssl(bool encrypt, bool cbc, Bytes in, const Bytes& key) {
    // Zero padding to a whole block, as the tests expect of CDES.
    in.resize((in.size() + 7) / 8 * 8, 0);
    DES_key_schedule k[3];
    for (int i = 0; i < 3; ++i) {
        DES_cblock kb;
        // Key offsets by length: 24 bytes give 0, 8, 16; 16 bytes give 0, 8, 0; 8 bytes give 0, 0,
        // 0, where encrypt-decrypt-encrypt comes down to single DES.
        const std::size_t at = key.size() >= 24 ? 8 * i : key.size() >= 16 ? 8 * (i % 2) : 0;
        std::memcpy(kb, key.data() + at, 8);
        // The unchecked call takes keys without odd parity, which random keys mostly lack.
        DES_set_key_unchecked(&kb, &k[i]);
    }
    Bytes out(in.size());
    // OpenSSL writes the chaining value back here, so each call starts from its own zero block.
    DES_cblock iv = {};
    if (cbc)
        DES_ede3_cbc_encrypt(in.data(), out.data(), static_cast<long>(in.size()), &k[0], &k[1], &k[2], &iv,
                             encrypt ? DES_ENCRYPT : DES_DECRYPT);
    else
        for (std::size_t i = 0; i < in.size(); i += 8) {
            DES_cblock a, b;
            std::memcpy(a, in.data() + i, 8);
            DES_ecb3_encrypt(&a, &b, &k[0], &k[1], &k[2], encrypt ? DES_ENCRYPT : DES_DECRYPT);
            std::memcpy(out.data() + i, b, 8);
        }
    return out;
}
#pragma GCC diagnostic pop

}  // namespace

// Published known answers:
//  - the worked example of DES (key 133457799BBCDFF1), as in J. Orlin Grabbe, "The DES Algorithm
//  Illustrated";
//  - NIST SP 800-17, Table A.1 (variable plaintext, key 0101010101010101);
//  - FIPS PUB 81, Appendix B, Table B1 (ECB of "Now is the time for all ");
//  - NIST SP 800-67 Rev. 1, Appendix B (three-key TDEA, ECB).
TEST(CDES, PublishedVectors) {
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
        {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
        {"0123456789ABCDEF", "4E6F77206973207468652074696D6520666F7220616C6C20",
         "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53"},
        {"0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123",
         "5468652071756663 6B2062726F776E20666F78206A756D70",
         "A826FD8CE53B855FCCE21C8112256FE668D5C05DD9B6B900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cipher);
        std::string plain = c.plain;
        // One plaintext has a space in it, which would throw hex out of step.
        plain.erase(std::remove(plain.begin(), plain.end(), ' '), plain.end());
        const Bytes key = hex(c.key), p = hex(plain), x = hex(c.cipher);
        EXPECT_EQ(crypt(0, 0, p, key), x);
        EXPECT_EQ(crypt(1, 0, x, key), p);
    }
}

TEST(CDES, AgreesWithOpenSslInEveryModeAndKeyLength) {
    // A fixed seed repeats the same keys and data on each run.
    std::mt19937 rng(7);
    for (int keyLen : {8, 16, 24}) {
        for (int cbc : {0, 1}) {
            for (std::size_t len : {1u, 5u, 8u, 13u, 64u}) {
                SCOPED_TRACE(std::to_string(keyLen) + (cbc ? " CBC " : " ECB ") + std::to_string(len));
                Bytes key(keyLen), data(len);
                for (auto& b : key) b = static_cast<std::uint8_t>(rng());
                for (auto& b : data) b = static_cast<std::uint8_t>(rng());
                const Bytes enc = crypt(0, cbc, data, key);
                EXPECT_EQ(enc, openssl(true, cbc, data, key));
                EXPECT_EQ(crypt(1, cbc, enc, key), openssl(false, cbc, enc, key));
                // The length is lost in encryption: 13 bytes come back as 16, the last three zero.
                Bytes padded = data;
                padded.resize(enc.size(), 0);
                EXPECT_EQ(crypt(1, cbc, enc, key), padded);  // whole blocks restore the input
            }
        }
    }
}

TEST(CDES, KeyLengthsAndPartialBlocks) {
    const Bytes k = hex("133457799BBCDFF1"), data = hex("0102030405");
    Bytes padded = data;
    padded.resize(8, 0);
    EXPECT_EQ(crypt(0, 0, data, k), crypt(0, 0, padded, k));  // 5 bytes give 8
    EXPECT_EQ(crypt(0, 0, data, k).size(), 8u);

    // With K1 equal to K2 the first two steps cancel, leaving one encryption under K.
    Bytes doubled = k;
    doubled.insert(doubled.end(), k.begin(), k.end());
    EXPECT_EQ(crypt(0, 0, padded, doubled), crypt(0, 0, padded, k));  // equal halves: single DES

    // Only the first 24 bytes of a 32-byte key count.
    Bytes k32(32);
    for (std::size_t i = 0; i < k32.size(); ++i) k32[i] = static_cast<std::uint8_t>(i * 13);
    EXPECT_EQ(crypt(0, 0, padded, k32), crypt(0, 0, padded, Bytes(k32.begin(), k32.begin() + 24)));
    EXPECT_EQ(crypt(0, 1, padded, k), crypt(0, 0, padded, k));  // one CBC block: ECB

    // The 0xEE fill shows that a refused 7-byte key leaves the output untouched.
    Bytes out(8, 0xEE);
    EXPECT_EQ(CDES().Crypt(0, 0, padded.data(), out.data(), 8, k.data(), 7), 0);
    EXPECT_EQ(out, Bytes(8, 0xEE));
    EXPECT_EQ(CDES().Crypt(0, 0, padded.data(), out.data(), 0, k.data(), 8), 0);
    EXPECT_EQ(CDES().Crypt(0, 0, nullptr, out.data(), 8, k.data(), 8), 0);

    // Two blocks in one buffer: CBC decryption must keep the first cipher block before overwriting
    // it, since the second block is XORed with it.
    Bytes inPlace = hex("0123456789ABCDEF0123456789ABCDEF");
    const Bytes want = crypt(0, 1, inPlace, k);
    EXPECT_EQ(CDES().Crypt(0, 1, inPlace.data(), inPlace.data(), 16, k.data(), 8), 16);
    EXPECT_EQ(inPlace, want);
    EXPECT_EQ(CDES().Crypt(1, 1, inPlace.data(), inPlace.data(), 16, k.data(), 8), 16);
    EXPECT_EQ(inPlace, hex("0123456789ABCDEF0123456789ABCDEF"));
}
