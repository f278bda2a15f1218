/*
 * Checks the MD5_CTX wrapper against the RFC 1321 vectors and against OpenSSL's digest of a longer
 * message. Results are compared as lower-case hex, which keeps failures readable.
 */
#include "txncore/md5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <string>

namespace {

std::string hexOf(const std::uint8_t* d) {
    // 32 digits and a terminator; each snprintf ends with a zero that the next one overwrites.
    char s[33];
    for (int i = 0; i < 16; ++i) std::snprintf(s + 2 * i, 3, "%02x", d[i]);
    return s;
}

std::string digest(txncore::MD5_CTX& ctx, const std::string& m) {
    ctx.MD5Update(reinterpret_cast<const std::uint8_t*>(m.data()), static_cast<std::uint32_t>(m.size()));
    std::uint8_t d[16];
    ctx.MD5Final(d);
    return hexOf(d);
}

}  // namespace

// RFC 1321, section A.5 (test suite); one object digests them all in turn.
TEST(MD5_CTX, Rfc1321TestSuite) {
    const struct {
        const char* msg;
        const char* md;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // Shared by all cases, so it also proves that MD5Final leaves the object ready for a new
    // message.
    txncore::MD5_CTX ctx;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msg);
        EXPECT_EQ(digest(ctx, c.msg), c.md);
    }
}

TEST(MD5_CTX, PiecesGiveTheSameDigestAsOpenSsl) {
    std::string m;
    // The product is cut to a byte; as 31 is odd, the values repeat only after 256 bytes.
    for (int i = 0; i < 1000; ++i) m.push_back(static_cast<char>(i * 31));
    std::uint8_t want[16];
    unsigned int n = 0;
    ASSERT_EQ(EVP_Digest(m.data(), m.size(), want, &n, EVP_md5(), nullptr), 1);
    // Sizes just below, at and above MD5's 64-byte block, where buffering is most easily wrong.
    for (std::size_t piece : {1u, 7u, 63u, 64u, 65u, 1000u}) {
        SCOPED_TRACE(piece);
        txncore::MD5_CTX ctx;
        for (std::size_t at = 0; at < m.size(); at += piece) {
            // The last piece may be short: in sevens, 142 pieces make 994 and 6 bytes remain.
            const std::size_t n = std::min(piece, m.size() - at);
            ctx.MD5Update(reinterpret_cast<const std::uint8_t*>(m.data() + at),
                          static_cast<std::uint32_t>(n));
        }
        std::uint8_t d[16];
        ctx.MD5Final(d);
        EXPECT_EQ(hexOf(d), hexOf(want));
    }
}
