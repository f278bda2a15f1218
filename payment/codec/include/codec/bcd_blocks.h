#pragma once

// Field values move in blocks: short copies as fixed-size moves, and eight BCD
// characters (or four BCD bytes) at once where all of them are plain, with the
// codecs' own one-by-one rules left for the rest.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codec {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
inline constexpr bool kBlocksLittleEndian = true;
#else
inline constexpr bool kBlocksLittleEndian = false;
#endif

// Field values are short: fixed-size moves instead of a call for each.
inline void CopyFieldBytes(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    if (n >= 8 && n <= 16) {
        std::uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        std::uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else if (n < 4) {
        if (n) {  // 1 to 3 bytes: the first, the middle and the last cover them all
            const std::uint8_t a = from[0], b = from[n / 2], c = from[n - 1];
            to[0] = a;
            to[n / 2] = b;
            to[n - 1] = c;
        }
    } else {
        std::memcpy(to, from, n);
    }
}

// Eight nibbles, one in each byte's low half, into four bytes: the first of
// each pair in the high nibble.
inline void PackNibblePairs(std::uint64_t v, std::uint8_t* out) {
    std::uint64_t y = ((v << 4) | (v >> 8)) & 0x00FF00FF00FF00FFull;  // pairs in the even bytes
    y = (y | (y >> 8)) & 0x0000FFFF0000FFFFull;
    y = (y | (y >> 16)) & 0xFFFFFFFFull;
    const std::uint32_t four = static_cast<std::uint32_t>(y);
    std::memcpy(out, &four, 4);
}

// Eight characters of 0x30-0x3F (with `digitsOnly`, '0'-'9') into four BCD
// bytes, each character giving its low nibble; false, nothing written, where
// any character is outside that range.
inline bool PackEightBcd(const void* text, std::uint8_t* out, bool digitsOnly) {
    if (!kBlocksLittleEndian) return false;
    std::uint64_t x;
    std::memcpy(&x, text, 8);
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kThree = 0x3030303030303030ull;
    if ((x & kHigh) != kThree) return false;
    if (digitsOnly && ((x + 0x0606060606060606ull) & kHigh) != kThree) return false;
    const std::uint64_t v = x & 0x0F0F0F0F0F0F0F0Full;
    PackNibblePairs(v, out);
    return true;
}

// ASCII characters (every byte below 0x80) to their values by the hexadecimal
// rule ('0'-'9', 'A'-'F' and 'a'-'f' give their value, any other character 0),
// a byte each, for a word of four or eight.
template <typename Word>
inline Word HexNibbles(Word x) {
    constexpr Word kOnes = static_cast<Word>(0x0101010101010101ull), kHigh = static_cast<Word>(0x8080808080808080ull);
    // With every byte below 0x80, b + (0x80 - c) sets the byte's high bit exactly when b >= c.
    const auto atLeast = [](Word v, unsigned c) { return static_cast<Word>((v + (0x80 - c) * kOnes) & kHigh); };
    const Word lower = x | 0x20 * kOnes;
    const Word digit = atLeast(x, '0') & ~atLeast(x, '9' + 1);
    const Word letter = atLeast(lower, 'a') & ~atLeast(lower, 'f' + 1);
    const Word low = x & 0x0F * kOnes;
    return (low & (digit >> 7) * 0xFF) | ((low + 9 * kOnes) & (letter >> 7) * 0xFF);
}

// Eight ASCII characters into four bytes by the hexadecimal rule, the first of
// each pair in the high nibble; false, nothing written, where any character
// is not ASCII.
inline bool PackEightHex(const void* text, std::uint8_t* out) {
    if (!kBlocksLittleEndian) return false;
    std::uint64_t x;
    std::memcpy(&x, text, 8);
    if (x & 0x8080808080808080ull) return false;
    PackNibblePairs(HexNibbles(x), out);
    return true;
}

// The same for four characters into two bytes.
inline bool PackFourHex(const void* text, std::uint8_t* out) {
    if (!kBlocksLittleEndian) return false;
    std::uint32_t x;
    std::memcpy(&x, text, 4);
    if (x & 0x80808080u) return false;
    const std::uint32_t v = HexNibbles(x);
    out[0] = static_cast<std::uint8_t>((v & 0xFF) << 4 | (v >> 8 & 0xFF));
    out[1] = static_cast<std::uint8_t>((v >> 16 & 0xFF) << 4 | v >> 24);
    return true;
}

#if defined(__SSE2__)
// Sixteen nibbles, one in each byte's low half, into eight bytes: the first
// of each pair in the high nibble.
inline void PackSixteenNibbles(__m128i v, std::uint8_t* out) {
    // Each 16-bit lane holds a pair, its first nibble in the low byte.
    const __m128i pairs = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(v, 4), _mm_set1_epi16(0x00F0)), _mm_srli_epi16(v, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(pairs, pairs));
}

// Sixteen characters into eight bytes by the hexadecimal rule above, any byte
// at all: compared as signed bytes, a non-ASCII one is below every range and gives 0.
inline void PackSixteenHex(const void* text, std::uint8_t* out) {
    const __m128i x = _mm_loadu_si128(static_cast<const __m128i*>(text));
    const auto within = [](__m128i v, char lo, char hi) {
        return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(lo - 1))),
                             _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(hi + 1))));
    };
    const __m128i digit = within(x, '0', '9');
    const __m128i letter = within(_mm_or_si128(x, _mm_set1_epi8(0x20)), 'a', 'f');
    const __m128i low = _mm_and_si128(x, _mm_set1_epi8(0x0F));
    PackSixteenNibbles(_mm_or_si128(_mm_and_si128(low, digit), _mm_and_si128(_mm_add_epi8(low, _mm_set1_epi8(9)), letter)), out);
}

// Sixteen characters of 0x30-0x3F into eight bytes, each giving its low
// nibble; false, nothing written, where any character is outside that range.
inline bool PackSixteenBcd(const void* text, std::uint8_t* out) {
    const __m128i x = _mm_loadu_si128(static_cast<const __m128i*>(text));
    const __m128i high = _mm_and_si128(x, _mm_set1_epi8(static_cast<char>(0xF0)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(high, _mm_set1_epi8(0x30))) != 0xFFFF) return false;
    PackSixteenNibbles(_mm_and_si128(x, _mm_set1_epi8(0x0F)), out);
    return true;
}

// Eight bytes' nibbles, first the high one, each in a byte of its own.
inline __m128i SixteenNibbles(const std::uint8_t* bytes) {
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    return _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(b, 4), nibble), _mm_and_si128(b, nibble));
}

// Eight BCD bytes into sixteen characters, each nibble as 0x30 plus it.
inline void UnpackEightBcd(const std::uint8_t* bytes, char* out) {
    const __m128i chars = _mm_or_si128(SixteenNibbles(bytes), _mm_set1_epi8(0x30));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chars);
}

// Eight bytes into sixteen hexadecimal characters, 'A'-'F' above 9.
inline void UnpackEightHex(const std::uint8_t* bytes, char* out) {
    const __m128i v = SixteenNibbles(bytes);
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(9)), _mm_set1_epi8(7));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x30)), letters));
}
#endif

// Four bytes' nibbles, first the high one, each in a byte of its own (little-endian order).
inline std::uint64_t FourBytesNibbles(const std::uint8_t* bytes) {
    std::uint32_t u;
    std::memcpy(&u, bytes, 4);
    std::uint64_t z = u;
    z = (z | (z << 16)) & 0x0000FFFF0000FFFFull;
    z = (z | (z << 8)) & 0x00FF00FF00FF00FFull;  // byte k in byte 2k
    return ((z >> 4) & 0x000F000F000F000Full) | ((z & 0x000F000F000F000Full) << 8);
}

// Four BCD bytes into eight characters, each nibble as 0x30 plus it. With
// `digitsOnly`, false and nothing written where a nibble is above 9.
inline bool UnpackFourBcd(const std::uint8_t* bytes, char* out, bool digitsOnly) {
    if (!kBlocksLittleEndian) return false;
    const std::uint64_t nibbles = FourBytesNibbles(bytes);
    if (digitsOnly && ((nibbles + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) != 0) return false;
    const std::uint64_t chars = nibbles | 0x3030303030303030ull;
    std::memcpy(out, &chars, 8);
    return true;
}

// Four bytes into eight hexadecimal characters, 'A'-'F' above 9; false and
// nothing written where the blocks are not available.
inline bool UnpackFourHex(const std::uint8_t* bytes, char* out) {
    if (!kBlocksLittleEndian) return false;
    const std::uint64_t nibbles = FourBytesNibbles(bytes);
    // 7 more for each nibble above 9: adding 6 carries into the byte's bit 4 exactly then.
    const std::uint64_t letters = ((nibbles + 0x0606060606060606ull) >> 4) & 0x0101010101010101ull;
    const std::uint64_t chars = nibbles + 0x3030303030303030ull + letters * 7;
    std::memcpy(out, &chars, 8);
    return true;
}

}  // namespace codec
