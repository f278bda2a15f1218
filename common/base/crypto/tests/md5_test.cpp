/*
 * Checks MD5 both in one call and in pieces. Md5HexOf wraps the one-call form and guards its
 * output length; its results are compared with the RFC's digests and then with OpenSSL's for
 * random data. The piecewise form goes through Md5Init, Md5Update and Md5Final in that order and
 * must reach the same OpenSSL result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "crypto/md5.h"
#include "openssl_ref.h"

using namespace crypto;

namespace {

std::string Md5HexOf(const std::string& s) {
    char out[33];
    // The buffer is one byte longer than the 32 digits, so a terminator or a stray write after
    // them would replace the last '#'.
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(Md5Hex(s.data(), s.size(), out), 0);
    EXPECT_EQ(out[32], '#') << "wrote past the 32 characters";
    return std::string(out, 32);
}

}  // namespace

// RFC 1321, appendix A.5 test suite (digests written upper case here).
TEST(Md5, Rfc1321TestSuite) {
    const struct {
        std::string in;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Md5HexOf(c.in), c.digest);
    }
}

TEST(Md5, PiecewiseUpdatesAgreeWithOpenSsl) {
    std::mt19937 rng(5);
    // Lengths around the 56- and 64-byte padding edges, then random ones.
    std::vector<std::size_t> lengths{55, 56, 57, 63, 64, 65, 119, 120, 128, 1000};
    // A length of 0 can come up too; the update loop is then skipped.
    for (int i = 0; i < 30; ++i) lengths.push_back(rng() % 3000);
    for (std::size_t len : lengths) {
        SCOPED_TRACE(len);
        std::string data(len, '\0');
        for (auto& ch : data) ch = static_cast<char>(rng());
        EXPECT_EQ(Md5HexOf(data), ref::Md5Upper(data));

        Md5State md;
        Md5Init(md);
        for (std::size_t off = 0; off < len;) {
            // Steps run from 1 to 70 bytes, so some can stay inside a 64-byte block and others
            // cross its edge; the cap makes them add up to len.
            const std::size_t step = std::min<std::size_t>(1 + rng() % 70, len - off);
            Md5Update(md, data.data() + off, step);
            off += step;
        }
        std::uint8_t digest[16];
        Md5Final(md, digest);
        EXPECT_EQ(ref::ToHex(digest, 16), ref::Md5Upper(data));
    }
}
