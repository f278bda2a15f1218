#include <algorithm>
#include <cstring>

#include "crypto/hex.h"
#include "crypto/md5.h"

namespace crypto {

namespace {

constexpr std::uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kR[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

std::uint32_t Rotl(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

void Transform(std::uint32_t st[4], const std::uint8_t block[64]) {
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<std::uint32_t>(block[4 * i]) | static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
               static_cast<std::uint32_t>(block[4 * i + 2]) << 16 |
               static_cast<std::uint32_t>(block[4 * i + 3]) << 24;
    std::uint32_t a = st[0], b = st[1], c = st[2], d = st[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const std::uint32_t next = b + Rotl(a + f + kT[i] + m[g], kR[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    st[0] += a;
    st[1] += b;
    st[2] += c;
    st[3] += d;
}

}  // namespace

void Md5Init(Md5State& md) {
    md.state[0] = 0x67452301;
    md.state[1] = 0xefcdab89;
    md.state[2] = 0x98badcfe;
    md.state[3] = 0x10325476;
    md.bits = 0;
    std::memset(md.buffer, 0, sizeof md.buffer);
}

void Md5Update(Md5State& md, const void* bytes, std::size_t length) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::size_t have = static_cast<std::size_t>((md.bits >> 3) & 63);
    md.bits += static_cast<std::uint64_t>(length) << 3;
    while (length > 0) {
        const std::size_t take = std::min<std::size_t>(64 - have, length);
        std::memcpy(md.buffer + have, p, take);
        have += take;
        p += take;
        length -= take;
        if (have == 64) {
            Transform(md.state, md.buffer);
            have = 0;
        }
    }
}

void Md5Final(Md5State& md, std::uint8_t digest[16]) {
    std::uint8_t tail[72] = {0x80};
    const std::uint64_t bits = md.bits;
    const std::size_t have = static_cast<std::size_t>((bits >> 3) & 63);
    const std::size_t pad = have < 56 ? 56 - have : 120 - have;
    for (int i = 0; i < 8; ++i) tail[pad + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Md5Update(md, tail, pad + 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<std::uint8_t>(md.state[i] >> (8 * j));
    std::memset(&md, 0, sizeof md);
}

int Md5Hex(const void* bytes, std::size_t length, char* output) {
    Md5State md;
    std::uint8_t digest[16];
    Md5Init(md);
    Md5Update(md, bytes, length);
    Md5Final(md, digest);
    BytesToHexRaw(digest, 16, output);
    return 0;
}

}  // namespace crypto
