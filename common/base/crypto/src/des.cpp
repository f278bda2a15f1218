#include <array>
#include <cstring>

#include "crypto/des.h"
#include "wipe.h"

namespace crypto {

namespace {

// FIPS 46-3 tables; bit 1 is the most significant bit of the input.
constexpr std::uint8_t kIp[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                  62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                  57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                  61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr std::uint8_t kFp[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                  38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                  36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                  34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
constexpr std::uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                 2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr std::uint8_t kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                                   35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                                   46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr std::uint8_t kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                   26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                   51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr std::uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr std::uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Picks `n` bits out of an `inBits`-wide value by a 1-based table.
template <std::size_t N>
std::uint64_t Permute(std::uint64_t in, int inBits, const std::uint8_t (&table)[N]) {
    std::uint64_t out = 0;
    for (std::size_t i = 0; i < N; ++i) out = (out << 1) | ((in >> (inBits - table[i])) & 1);
    return out;
}

// The same permutation a byte at a time: a permutation of bits is the OR of
// what each input byte contributes, so one look-up per byte replaces the walk
// over every output bit.
template <std::size_t N>
class BytePermutation {
public:
    BytePermutation(int inBits, const std::uint8_t (&table)[N]) : bytes_(inBits / 8), inBits_(inBits) {
        for (int b = 0; b < bytes_; ++b)
            for (unsigned v = 0; v < 256; ++v)
                lut_[std::size_t(b)][v] = Permute(std::uint64_t(v) << (inBits - 8 * (b + 1)), inBits, table);
    }
    std::uint64_t operator()(std::uint64_t in) const {
        std::uint64_t out = 0;
        for (int b = 0; b < bytes_; ++b) out |= lut_[std::size_t(b)][(in >> (inBits_ - 8 * (b + 1))) & 0xFF];
        return out;
    }

private:
    int bytes_;
    int inBits_;
    std::array<std::array<std::uint64_t, 256>, 8> lut_{};
};

const BytePermutation<64>& Ip() {
    static const BytePermutation<64> p(64, kIp);
    return p;
}
const BytePermutation<64>& Fp() {
    static const BytePermutation<64> p(64, kFp);
    return p;
}
const BytePermutation<32>& PBox() {
    static const BytePermutation<32> p(32, kP);
    return p;
}
const BytePermutation<56>& Pc1() {
    static const BytePermutation<56> p(64, kPc1);
    return p;
}
const BytePermutation<48>& Pc2() {
    static const BytePermutation<48> p(56, kPc2);
    return p;
}

using Schedule = std::array<std::uint64_t, 16>;

Schedule MakeSchedule(const std::uint8_t* key) {
    std::uint64_t k = 0;
    for (int i = 0; i < 8; ++i) k = (k << 8) | key[i];
    const std::uint64_t cd = Pc1()(k);
    std::uint32_t c = static_cast<std::uint32_t>(cd >> 28) & 0x0FFFFFFF;
    std::uint32_t d = static_cast<std::uint32_t>(cd) & 0x0FFFFFFF;
    Schedule ks{};
    for (int r = 0; r < 16; ++r) {
        for (int s = 0; s < kShifts[r]; ++s) {
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        ks[r] = Pc2()((static_cast<std::uint64_t>(c) << 28) | d);
    }
    detail::Wipe(&k, sizeof k);
    return ks;
}

// Each S-box's output already moved by P: P of the eight nibbles is the OR of
// the eight moved nibbles.
const std::array<std::array<std::uint32_t, 64>, 8>& SpBoxes() {
    static const auto boxes = [] {
        std::array<std::array<std::uint32_t, 64>, 8> t{};
        for (unsigned i = 0; i < 8; ++i)
            for (unsigned six = 0; six < 64; ++six) {
                const unsigned row = ((six & 0x20) >> 4) | (six & 1);
                const unsigned col = (six >> 1) & 0x0F;
                t[i][six] = static_cast<std::uint32_t>(PBox()(std::uint64_t(kS[i][row * 16 + col]) << (28 - 4 * i)));
            }
        return t;
    }();
    return boxes;
}

// The expansion E without its table: group i of its eight six-bit groups is bits
// 4i to 4i+5 of r (1 the most significant, counted round), which a rotation by
// 4i-1 brings to the top.
std::uint32_t Feistel(std::uint32_t r, std::uint64_t subkey) {
    const auto& sp = SpBoxes();
    std::uint32_t out = 0;
    for (unsigned i = 0; i < 8; ++i) {
        const unsigned rot = (4 * i + 31) % 32;
        const std::uint32_t turned = rot ? (r << rot) | (r >> (32 - rot)) : r;
        out |= sp[i][((turned >> 26) ^ static_cast<unsigned>(subkey >> (42 - 6 * i))) & 0x3F];
    }
    return out;
}

void CryptWith(const Schedule& ks, const std::uint8_t* input, std::uint8_t* output, bool encrypt) {
    std::uint64_t block = 0;
    for (int i = 0; i < 8; ++i) block = (block << 8) | input[i];
    block = Ip()(block);
    std::uint32_t l = static_cast<std::uint32_t>(block >> 32);
    std::uint32_t r = static_cast<std::uint32_t>(block);
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t next = l ^ Feistel(r, ks[encrypt ? i : 15 - i]);
        l = r;
        r = next;
    }
    block = Fp()((static_cast<std::uint64_t>(r) << 32) | l);
    for (int i = 7; i >= 0; --i) {
        output[i] = static_cast<std::uint8_t>(block);
        block >>= 8;
    }
}

void Crypt(const std::uint8_t* input, std::uint8_t* output, const std::uint8_t* key, bool encrypt) {
    Schedule ks = MakeSchedule(key);
    CryptWith(ks, input, output, encrypt);
    detail::Wipe(ks.data(), sizeof ks);
}

}  // namespace

DesKey::DesKey(const std::uint8_t* key) : rounds_(MakeSchedule(key)) {}

DesKey::~DesKey() { detail::Wipe(rounds_.data(), sizeof rounds_); }

void DesKey::Encrypt(const std::uint8_t* input, std::uint8_t* output) const { CryptWith(rounds_, input, output, true); }

void DesKey::Decrypt(const std::uint8_t* input, std::uint8_t* output) const { CryptWith(rounds_, input, output, false); }

int DesEncryptBlock(const std::uint8_t* input, std::uint8_t* output, const std::uint8_t* key) {
    Crypt(input, output, key, true);
    return 0;
}

int DesDecryptBlock(const std::uint8_t* input, std::uint8_t* output, const std::uint8_t* key) {
    Crypt(input, output, key, false);
    return 0;
}

int DesBlock(const std::uint8_t* input, std::uint8_t* output, const std::uint8_t* key, int mode) {
    Crypt(input, output, key, mode == 1);
    return 0;
}

}  // namespace crypto
