#include "hostlink/iso8583_new.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec/bcd_blocks.h"
#include "codec/conversions.h"

namespace brisko {
namespace {

// The packed rows are the even ones of IsoPacking.
bool isPacked(IsoPacking p) { return (static_cast<unsigned>(p) & 1u) == 0; }
static_assert(static_cast<int>(IsoPacking::BcdLeft) % 2 == 0 && static_cast<int>(IsoPacking::BcdRight) % 2 == 0 &&
                  static_cast<int>(IsoPacking::TextLeft) % 2 == 1 && static_cast<int>(IsoPacking::TextRight) % 2 == 1,
              "packed rows even");

// Lengths are not negative where a size is asked for.
int storedBytes(const IsoTableEntry& row, unsigned length) {
    return static_cast<int>(isPacked(row.packing) ? (length + 1) / 2 : length);
}

constexpr std::uint8_t nibbleRule(char c) {
    int v = 0;
    if (c >= 'a') v = c - 87;
    else if (c >= 'A') v = c - 55;
    else if (c >= '0') v = c - 48;
    return static_cast<std::uint8_t>(v & 0x0F);
}

// The rule above for every byte, looked up once per character.
struct NibbleTable {
    std::uint8_t v[256] = {};
    constexpr NibbleTable() {
        for (int b = 0; b < 256; ++b) v[b] = nibbleRule(static_cast<char>(b));
    }
};
constexpr NibbleTable kNibbles;

std::uint8_t nibbleOf(char c) { return kNibbles.v[static_cast<unsigned char>(c)]; }

// Each byte's two hexadecimal characters, and each packed byte's decimal value
// (-1 where a nibble is above 9), looked up whole.
struct ByteTables {
    char hex[256][2] = {};
    std::int8_t decimal[256] = {};
    std::uint8_t bcd[100] = {};
    constexpr ByteTables() {
        for (int b = 0; b < 256; ++b) {
            hex[b][0] = "0123456789ABCDEF"[b >> 4];
            hex[b][1] = "0123456789ABCDEF"[b & 15];
            decimal[b] = static_cast<std::int8_t>((b >> 4) > 9 || (b & 15) > 9 ? -1 : (b >> 4) * 10 + (b & 15));
        }
        for (int v = 0; v < 100; ++v) bcd[v] = static_cast<std::uint8_t>((v / 10) << 4 | v % 10);
    }
};
constexpr ByteTables kBytes;

// A length's two packed bytes, "%04ld" as BCD, for every length a row allows.
struct LengthTable {
    std::uint8_t bcd[1024][2] = {};
    constexpr LengthTable() {
        for (int v = 0; v < 1024; ++v) {
            bcd[v][0] = static_cast<std::uint8_t>((v / 1000) << 4 | v / 100 % 10);
            bcd[v][1] = static_cast<std::uint8_t>((v / 10 % 10) << 4 | v % 10);
        }
    }
};
constexpr LengthTable kLengths;

// A slot as the record holds it is only trusted once it lies inside the storage.
// A negative length or offset reads as a large unsigned one.
bool slotInside(const IsoTableEntry& row, const IsoTableSlot& s) {
    const auto length = static_cast<std::uint16_t>(s.length);
    if (length > row.max) return false;
    return std::uint64_t{static_cast<std::uint32_t>(s.offset)} + static_cast<std::uint32_t>(storedBytes(row, length)) <=
           kIsoTableStorage;
}

#if defined(__SSE2__)
// The nibble rule for sixteen characters of any value at once (compared as
// signed bytes, as the rule compares chars): the nibbles, one a byte.
inline __attribute__((always_inline)) __m128i nibblesOf(__m128i x) {
    const __m128i fromDigit = _mm_cmpgt_epi8(x, _mm_set1_epi8('0' - 1));
    const __m128i fromUpper = _mm_cmpgt_epi8(x, _mm_set1_epi8('A' - 1));
    // 48 taken off, or 55 from 'A' on; from 'a' the rule takes 87, the same low nibble as 55.
    const __m128i take = _mm_add_epi8(_mm_set1_epi8(48), _mm_and_si128(fromUpper, _mm_set1_epi8(7)));
    return _mm_and_si128(_mm_and_si128(_mm_sub_epi8(x, take), _mm_set1_epi8(0x0F)), fromDigit);
}

inline __attribute__((always_inline)) __m128i sixteenNibbles(const char* s) {
    return nibblesOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
}

// The first n (1 to 16) bytes at s in a register, the rest zero: loads that
// overlap inside the n bytes, so nothing is stored only to be read back.
inline __attribute__((always_inline)) __m128i loadShort(const char* s, unsigned n) {
    std::uint64_t lo = 0;
    if (n >= 8) {
        // The high half in a register of its own: not stored to be read back.
        const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
        if (n == 8) return first;
        std::uint64_t last;
        std::memcpy(&last, s + n - 8, 8);
        const auto hi = static_cast<long long>(last >> (8 * (16 - n)));  // bytes 8 to n - 1
        return _mm_unpacklo_epi64(first, _mm_cvtsi64_si128(hi));
    } else if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, s, 4);
        std::memcpy(&last, s + n - 4, 4);
        lo = first | std::uint64_t{last} << (8 * (n - 4));
    } else {
        lo = std::uint64_t{static_cast<unsigned char>(s[0])} |
             std::uint64_t{static_cast<unsigned char>(s[n / 2])} << (8 * (n / 2)) |
             std::uint64_t{static_cast<unsigned char>(s[n - 1])} << (8 * (n - 1));
    }
    return _mm_cvtsi64_si128(static_cast<long long>(lo));
}
#endif

// n (1 to 16) characters by the nibble rule into the eight bytes of a word
// (in memory order), followed by 0 nibbles, then moved `pad` (below 16)
// nibbles on, 0 nibbles before them.
inline __attribute__((always_inline)) std::uint64_t packShort(const char* s, unsigned n, unsigned pad) {
    std::uint64_t packed = 0;
#if defined(__SSE2__)
    if (codec::kBlocksLittleEndian) {
        const __m128i v = nibblesOf(loadShort(s, n));
        const __m128i pairs =
            _mm_or_si128(_mm_and_si128(_mm_slli_epi16(v, 4), _mm_set1_epi16(0x00F0)), _mm_srli_epi16(v, 8));
        packed = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(pairs, pairs)));
        if (pad) packed = __builtin_bswap64(__builtin_bswap64(packed) >> (4 * pad));
        return packed;
    }
#endif
    std::uint8_t bytes[8] = {};
    for (unsigned i = 0; i < n; ++i)
        bytes[(pad + i) / 2] |= static_cast<std::uint8_t>(nibbleOf(s[i]) << ((pad + i) % 2 ? 0 : 4));
    std::memcpy(&packed, bytes, 8);
    return packed;
}

// The first `bytes` (up to 8) of such a word.
void putShort(std::uint8_t* at, std::uint64_t packed, std::size_t bytes) {
    std::uint8_t b[8];
    std::memcpy(b, &packed, 8);
    codec::CopyFieldBytes(at, b, bytes < 8 ? bytes : 8);
}

// Sixteen characters into eight bytes by the nibble rule.
inline __attribute__((always_inline)) void packSixteen(const char* s, std::uint8_t* out) {
#if defined(__SSE2__)
    codec::PackSixteenNibbles(sixteenNibbles(s), out);
#else
    for (int i = 0; i < 16; i += 2) out[i / 2] = static_cast<std::uint8_t>(nibbleOf(s[i]) << 4 | nibbleOf(s[i + 1]));
#endif
}

// A value's bytes, up to 32 without a call: two overlapping moves from 16 on.
inline __attribute__((always_inline)) void copyValue(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    if (n > 16 && n <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else {
        codec::CopyFieldBytes(to, from, n);
    }
}

// Up to 32 bytes without a call: two overlapping moves from 16 on.
void copyUpTo32(std::uint8_t* to, const char* from, int n) {
    const auto* f = reinterpret_cast<const std::uint8_t*>(from);
    if (n > 16) {
        std::memcpy(to, f, 16);
        std::memcpy(to + n - 16, f + n - 16, 16);
    } else {
        codec::CopyFieldBytes(to, f, static_cast<std::size_t>(n));
    }
}

// n characters into (n + 1) / 2 bytes by the nibble rule, an odd last one
// followed by a 0 nibble; sixteen at a time, the last block overlapping the
// one before it, a short run through a zeroed block.
void packNibbles(std::uint8_t* at, const char* s, int n) {
    if (n >= 16) {
        const int even = n & ~1;
        int i = 0;
        for (; i + 16 <= even; i += 16) packSixteen(s + i, at + i / 2);
        if (i < even) packSixteen(s + even - 16, at + (even - 16) / 2);
        if (n & 1) at[even / 2] = static_cast<std::uint8_t>(nibbleOf(s[even]) << 4);
    } else if (n > 0) {
        putShort(at, packShort(s, static_cast<unsigned>(n), 0), static_cast<std::size_t>(n + 1) / 2);
    }
}

// `given` characters padded with 0 nibbles to `full`, on the right or (with
// `right`) on the left: up to 32 in a zeroed block (a NUL's nibble is 0).
void packDigits(std::uint8_t* at, const char* s, int given, int full, bool right) {
    const int pad = full - given;
    if (static_cast<unsigned>(full) <= 32 && (!right || pad == 0)) {
        // The first sixteen as they are, the rest (or all, when short) through a word.
        const auto bytes = (static_cast<std::size_t>(full) + 1) / 2;  // 9 to 16
        if (given > 16) {
            packSixteen(s, at);
            putShort(at + 8, packShort(s + 16, static_cast<unsigned>(given - 16), 0), bytes - 8);
        } else {
            putShort(at, packShort(s, static_cast<unsigned>(given), 0), 8);
            std::memset(at + 8, 0, bytes - 8);
        }
        return;
    }
    if (static_cast<unsigned>(full) <= 32) {
        alignas(16) char block[32] = {};
        copyUpTo32(reinterpret_cast<std::uint8_t*>(block) + (right ? pad : 0), s, given);
        std::uint8_t packed[16];
        packSixteen(block, packed);
        if (full > 16) packSixteen(block + 16, packed + 8);
        codec::CopyFieldBytes(at, packed, (static_cast<std::size_t>(full) + 1) / 2);
        return;
    }
    if (!right) {
        packNibbles(at, s, given);
        if (pad) std::memset(at + (given + 1) / 2, 0, static_cast<std::size_t>((full + 1) / 2 - (given + 1) / 2));
        return;
    }
    if (pad / 2) std::memset(at, 0, static_cast<std::size_t>(pad / 2));
    at += pad / 2;
    if (pad % 2) {
        *at++ = nibbleOf(s[0]);
        packNibbles(at, s + 1, given - 1);
    } else {
        packNibbles(at, s, given);
    }
}

// n hexadecimal characters from (n + 1) / 2 bytes, writing exactly n; runs
// under eight as two overlapping moves of four (or one of two).
inline __attribute__((always_inline)) void hexOf(char* out, const std::uint8_t* b, int n) {
    const int even = n & ~1;
    int i = 0;
    if (even < 8) {
        if (even >= 4) {
            std::memcpy(out, kBytes.hex[b[0]], 2);
            std::memcpy(out + 2, kBytes.hex[b[1]], 2);
            std::memcpy(out + even - 4, kBytes.hex[b[even / 2 - 2]], 2);
            std::memcpy(out + even - 2, kBytes.hex[b[even / 2 - 1]], 2);
        } else if (even) {
            std::memcpy(out, kBytes.hex[b[0]], 2);
        }
        if (n & 1) out[even] = kBytes.hex[b[even / 2]][0];
        return;
    }
#if defined(__SSE2__)
    if (even >= 16) {
        for (; i + 16 <= even; i += 16) codec::UnpackEightHex(b + i / 2, out + i);
        if (i < even) codec::UnpackEightHex(b + (even - 16) / 2, out + even - 16);
        i = even;
    }
#endif
    if (even - i >= 8 && codec::UnpackFourHex(b + i / 2, out + i)) {
        (void)codec::UnpackFourHex(b + (even - 8) / 2, out + even - 8);
        i = even;
    }
    for (; i < even; i += 2) std::memcpy(out + i, kBytes.hex[b[i / 2]], 2);
    if (n & 1) out[even] = kBytes.hex[b[even / 2]][0];
}

// TrimRight then TrimLeft of a text of at most `length` bytes followed by a NUL.
void trimBlanks(char* text, int length) {
    const void* nul = std::memchr(text, 0, static_cast<std::size_t>(length));
    int len = nul ? static_cast<int>(static_cast<const char*>(nul) - text) : length;
    while (len > 0 && text[len - 1] == ' ') --len;
    text[len] = '\0';
    int start = 0;
    while (text[start] == ' ') ++start;
    if (start) std::memmove(text, text + start, static_cast<std::size_t>(len - start + 1));
}

// The same for a copy of the `length` (up to 32) bytes at `from` into text,
// read from the storage sixteen at a time (`room` bytes may be read): where
// the first NUL is, where the blanks end and start, as bit masks. False where
// the storage has not the room.
bool trimCopied(char* text, const std::uint8_t* from, int length, int room) {
#if defined(__SSE2__)
    if (room < (length <= 16 ? 16 : 32)) return false;
    const __m128i nul = _mm_setzero_si128(), blank = _mm_set1_epi8(' ');
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    std::uint32_t nuls = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, nul)));
    std::uint32_t blanks = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, blank)));
    if (length > 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        nuls |= static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, nul))) << 16;
        blanks |= static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, blank))) << 16;
    }
    const std::uint32_t within = length >= 32 ? ~0u : (1u << length) - 1;
    nuls &= within;
    // Most texts: no NUL and no blank at either end, nothing to trim.
    if (!(nuls | (blanks & (1u | 1u << (length - 1))))) return true;
    const int len = nuls ? __builtin_ctz(nuls) : length;
    const std::uint32_t before = len >= 32 ? ~0u : (1u << len) - 1;
    const std::uint32_t words = ~blanks & before;
    const int end = words ? 32 - __builtin_clz(words) : 0;
    text[end] = '\0';
    const int start = words ? __builtin_ctz(words) : 0;
    if (start) std::memmove(text, text + start, static_cast<std::size_t>(end - start + 1));
    return true;
#else
    return false;
#endif
}

// The last steps of SetField and GetField, each returning what its caller
// returns; the readers apart, so that GetField's checks run without saving registers.
inline __attribute__((always_inline)) int storeText(std::uint8_t* at, const char* s, int given, int full, bool right) {
    const int pad = full - given;
    if (right && pad) std::memset(at, ' ', static_cast<std::size_t>(pad));
    codec::CopyFieldBytes(at + (right ? pad : 0), reinterpret_cast<const std::uint8_t*>(s), static_cast<std::size_t>(given));
    if (!right && pad) std::memset(at + given, ' ', static_cast<std::size_t>(pad));
    return 0;
}

inline __attribute__((always_inline)) int storeDigits(std::uint8_t* at, const char* s, int given, int full, bool right,
                                                      int room) {
    if (static_cast<unsigned>(full) <= 16) {
        // Most rows: one word, stored whole where the storage has the room;
        // the bytes past the value are 0 nibbles in storage not yet used.
        const unsigned pad = right ? static_cast<unsigned>(full - given) : 0;
        const std::uint64_t packed = packShort(s, static_cast<unsigned>(given), pad);
        if (room >= 8 && codec::kBlocksLittleEndian) {
            std::memcpy(at, &packed, 8);
        } else {
            putShort(at, packed, (static_cast<std::size_t>(full) + 1) / 2);
        }
        return 0;
    }
    packDigits(at, s, given, full, right);
    return 0;
}

// Hexadecimal characters: nothing to trim.
__attribute__((noinline)) int readDigits(char* out, const std::uint8_t* from, int length) {
    if (length > 0) hexOf(out, from, length);
    out[length] = '\0';
    return length;
}

__attribute__((noinline)) int readText(char* out, const std::uint8_t* from, int length, int offset) {
    codec::CopyFieldBytes(reinterpret_cast<std::uint8_t*>(out), from, static_cast<std::size_t>(length));
    out[length] = '\0';
    if (length == 0 || length > 32 || !trimCopied(out, from, length, kIsoTableStorage - offset)) trimBlanks(out, length);
    return length;
}

// Bit i for each of slots 0-63 whose present flag is 1, so Pack visits the set
// fields only. The flags are read from the record itself, as the caller left them.
std::uint64_t presentSlots(const IsoTableMessage& msg) {
    static_assert(sizeof(IsoTableSlot) == 8 && offsetof(IsoTableMessage, slots) == 0, "slots of 8 bytes");
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    // Each slot's first four bytes are its flag and length: the flags of four
    // slots at a time come out as one compare, sixteen as one byte mask.
    const auto* at = reinterpret_cast<const char*>(msg.slots);
    const __m128i one = _mm_set1_epi32(1 << 16);
    const auto four = [&](int slot) {
        const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8 * slot)));
        const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8 * slot + 16)));
        const __m128i heads = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        return _mm_cmpeq_epi32(_mm_slli_epi32(heads, 16), one);
    };
    for (int slot = 0; slot < 64; slot += 16) {
        const __m128i low = _mm_packs_epi32(four(slot), four(slot + 4));
        const __m128i high = _mm_packs_epi32(four(slot + 8), four(slot + 12));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
        bits |= static_cast<std::uint64_t>(mask) << slot;
    }
#else
    for (int slot = 0; slot < 64; ++slot)
        if (msg.slots[slot].present == 1) bits |= std::uint64_t{1} << slot;
#endif
    return bits;
}

}  // namespace

void CISO8583_NEW::asc_to_bcd(std::uint8_t* dst, const char* src, int count) { packNibbles(dst, src, count); }

void CISO8583_NEW::bcd_to_asc(char* dst, const std::uint8_t* src, int count) {
    if (count > 0) hexOf(dst, src, count);
}

namespace {
// Both trims leave NUL in every byte the text gave up, not only at its new end.
char* trimClearing(char* text, char* (*trim)(char*)) {
    if (!text) return nullptr;
    const std::size_t before = std::strlen(text);
    trim(text);
    const std::size_t after = std::strlen(text);
    std::memset(text + after, 0, before - after);
    return text;
}
}  // namespace

char* CISO8583_NEW::TrimLeft(char* text) { return trimClearing(text, codec::TrimLeft); }

char* CISO8583_NEW::TrimRight(char* text) { return trimClearing(text, codec::TrimRight); }

void CISO8583_NEW::ClearFields(IsoTableMessage& msg) const {
    // An absent slot's length and offset are never read: all of it is cleared at once.
#if defined(__SSE2__)
    // Sixteen bytes a store: a string store's start-up costs as much as the kilobyte.
    auto* at = reinterpret_cast<__m128i*>(msg.slots);
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t i = 0; i < sizeof msg.slots / 16; i += 4) {
        _mm_storeu_si128(at + i, zero);
        _mm_storeu_si128(at + i + 1, zero);
        _mm_storeu_si128(at + i + 2, zero);
        _mm_storeu_si128(at + i + 3, zero);
    }
#else
    std::memset(msg.slots, 0, sizeof msg.slots);
#endif
    msg.used = 0;
}

int CISO8583_NEW::SetField(IsoTableMessage& msg, int field, const char* data, int len) const {
    if (len <= 0 || !data) return len == 0 ? 0 : -1;
    if (static_cast<unsigned>(field) - 2u > 126u) {
        if (field != 0) return -1;
        // The type is 4 characters; a shorter text is not read past its end.
        std::memset(msg.msgType, 0, sizeof msg.msgType);
        std::memcpy(msg.msgType, data, len < 4 ? len : 4);
        return 0;
    }
    const IsoTableEntry& row = IsoTableFields[field - 1];
    const int given = static_cast<std::uint32_t>(len) > row.max ? static_cast<int>(row.max) : len;
    const int full = row.lenKind == IsoLenKind::Fixed ? static_cast<int>(row.max) : given;
    const int used = msg.used;
    if (used < 0 || used + full >= kIsoTableStorage) return -1;

    // The padded value goes straight into the storage: text rows padded with
    // blanks, packed rows a nibble pair from each two characters, padded with 0 nibbles.
    IsoTableSlot& slot = msg.slots[field - 1];
    slot.present = 1;
    slot.length = static_cast<std::int16_t>(full);
    slot.offset = used;
    msg.used = static_cast<std::int16_t>(used + storedBytes(row, static_cast<unsigned>(full)));
    std::uint8_t* at = msg.storage + used;
    switch (row.packing) {
        case IsoPacking::TextLeft:
            return storeText(at, data, given, full, false);
        case IsoPacking::TextRight:
            return storeText(at, data, given, full, true);
        default:
            return storeDigits(at, data, given, full, row.packing == IsoPacking::BcdRight, kIsoTableStorage - used);
    }
}

int CISO8583_NEW::GetField(const IsoTableMessage& msg, int field, char* out, std::size_t outSize) const {
    if (!out || outSize == 0) return -1;
    if (field == 0) {
        if (outSize < 5) return -1;
        std::memcpy(out, msg.msgType, 4);
        out[4] = '\0';
        return 4;
    }
    out[0] = '\0';
    if (static_cast<unsigned>(field) - 2u > 126u) return -1;
    const IsoTableEntry& row = IsoTableFields[field - 1];
    const IsoTableSlot& slot = msg.slots[field - 1];
    if (slot.present != 1 || !slotInside(row, slot)) return -1;
    const int length = slot.length;
    if (static_cast<std::size_t>(length) >= outSize) return -1;
    const std::uint8_t* from = msg.storage + slot.offset;
    return isPacked(row.packing) ? readDigits(out, from, length) : readText(out, from, length, slot.offset);
}

namespace {
// Each byte's bits in the other order: bit i of a slot mask becomes the
// bitmap's bit for field i + 1 (the first field in a byte's high bit).
std::uint64_t bitmapOf(std::uint64_t slots) {
    slots = (slots >> 1 & 0x5555555555555555ull) | (slots & 0x5555555555555555ull) << 1;
    slots = (slots >> 2 & 0x3333333333333333ull) | (slots & 0x3333333333333333ull) << 2;
    return (slots >> 4 & 0x0F0F0F0F0F0F0F0Full) | (slots & 0x0F0F0F0F0F0F0F0Full) << 4;
}

void putBitmap(std::uint8_t* at, std::uint64_t slots) {
    const std::uint64_t bits = bitmapOf(slots);
    if (codec::kBlocksLittleEndian) {
        std::memcpy(at, &bits, 8);
    } else {
        for (int b = 0; b < 8; ++b) at[b] = static_cast<std::uint8_t>(bits >> 8 * b);
    }
}
// A refused Pack leaves the bitmap as far as the fields went.
__attribute__((noinline, cold)) int refused(std::uint8_t* out, std::uint64_t slots) {
    putBitmap(out + 2, slots);
    return -1;
}

// And a field that does not fit goes out as far as it goes, as the parts
// would have been written one after the other.
__attribute__((noinline, cold)) int refusedAt(std::uint8_t* out, std::size_t outSize, std::size_t pos,
                                              std::uint64_t slots, std::size_t prefix, unsigned length) {
    putBitmap(out + 2, slots);
    if (prefix > outSize - pos) return -1;
    if (prefix == 2) out[pos++] = kBytes.bcd[length / 100 % 100];
    if (prefix) out[pos] = kBytes.bcd[length % 100];
    return -1;
}
}  // namespace

int CISO8583_NEW::Pack(std::uint8_t* out, std::size_t outSize, const IsoTableMessage& msg) const {
    if (!out || outSize < 10) return -1;
    out[0] = static_cast<std::uint8_t>(nibbleOf(msg.msgType[0]) << 4 | nibbleOf(msg.msgType[1]));
    out[1] = static_cast<std::uint8_t>(nibbleOf(msg.msgType[2]) << 4 | nibbleOf(msg.msgType[3]));
    std::size_t pos = 10;
    // Fields 2-64 in rising order: slot 0 (the bitmap's own field) is never packed.
    // The bitmap is written once; a refusal leaves it as far as the fields went.
    const std::uint64_t present = presentSlots(msg) & ~std::uint64_t{1};
    for (std::uint64_t set = present; set; set &= set - 1) {
        const int i = __builtin_ctzll(set);
        const IsoTableSlot& slot = msg.slots[i];
        const IsoTableEntry& row = IsoTableFields[static_cast<std::size_t>(i)];
        // slotInside, with the stored size worked out once.
        const unsigned v = static_cast<std::uint16_t>(slot.length);
        const auto bytes = static_cast<std::size_t>(storedBytes(row, v));
        if (v > row.max || std::size_t{static_cast<std::uint32_t>(slot.offset)} + bytes > kIsoTableStorage)
            return refused(out, present & ((std::uint64_t{1} << i) - 1));
        const auto prefix = static_cast<std::size_t>(row.lenKind);  // "%02ld" or "%04ld" packed: 1 or 2 bytes
        if (prefix + bytes > outSize - pos)
            return refusedAt(out, outSize, pos, present & ((std::uint64_t{2} << i) - 1), prefix, v);
        if (prefix) {
            // v is below 1000 here: both prefix bytes from one lookup.
            const std::uint8_t* digits = kLengths.bcd[v & 1023];
            if (prefix == 2) out[pos++] = digits[0];
            out[pos++] = digits[1];
        }
        codec::CopyFieldBytes(out + pos, msg.storage + slot.offset, bytes);
        pos += bytes;
    }
    std::uint8_t* bitmap = out + 2;
    putBitmap(bitmap, present);
    const IsoTableSlot& mac = msg.slots[127];
    if (mac.present == 1) {
        // Field 128 goes out as bit 64 with 8 bytes; it stores 4, the rest are zeros.
        const IsoTableEntry& row = IsoTableFields[127];
        if (!slotInside(row, mac)) return -1;
        const std::size_t stored = static_cast<std::size_t>(storedBytes(row, static_cast<std::uint16_t>(mac.length)));
        bitmap[7] |= 0x01;
        if (8 > outSize - pos) {
            if (stored > outSize - pos) return -1;
            codec::CopyFieldBytes(out + pos, msg.storage + mac.offset, stored);
            return -1;
        }
        codec::CopyFieldBytes(out + pos, msg.storage + mac.offset, stored);
        std::memset(out + pos + stored, 0, 8 - stored);
        pos += 8;
    }
    return static_cast<int>(pos);
}

int CISO8583_NEW::PackNewMac(std::uint8_t* out, std::size_t outSize, int packed, const IsoTableMessage& msg) const {
    // Field 64 keeps its place only as a fixed row packed last (no field 128
    // behind it) with its bit already out; anything else is packed whole.
    const IsoTableEntry& row = IsoTableFields[63];
    const IsoTableSlot& mac = msg.slots[63];
    const int bytes = storedBytes(row, row.max);
    if (!out || packed < 10 + bytes || static_cast<std::size_t>(packed) > outSize || row.lenKind != IsoLenKind::Fixed ||
        mac.present != 1 || static_cast<std::uint16_t>(mac.length) != row.max || !slotInside(row, mac) ||
        msg.slots[127].present == 1 || (out[9] & 0x01) == 0)
        return Pack(out, outSize, msg);
    codec::CopyFieldBytes(out + packed - bytes, msg.storage + mac.offset, static_cast<std::size_t>(bytes));
    return packed;
}

int CISO8583_NEW::Unpack(const std::uint8_t* in, std::size_t len, IsoTableMessage& msg) const {
    ClearFields(msg);
    // A refused message leaves no half-read fields behind.
    const int r = unpackInto(in, len, msg);
    if (r != 0) ClearFields(msg);
    return r;
}

int CISO8583_NEW::unpackInto(const std::uint8_t* in, std::size_t len, IsoTableMessage& msg) const {
    if (!in || len < 10) return -1;
    std::memcpy(msg.msgType, kBytes.hex[in[0]], 2);
    std::memcpy(msg.msgType + 2, kBytes.hex[in[1]], 2);
    msg.msgType[4] = '\0';
    // Set bits only, lowest field first: as a slot mask, bit i for field i + 1;
    // bit 1 (a second bitmap) is not read.
    std::uint64_t bits = 0;
    if (codec::kBlocksLittleEndian) {
        std::memcpy(&bits, in + 2, 8);
    } else {
        for (int b = 7; b >= 0; --b) bits = bits << 8 | in[2 + b];
    }
    bits = bitmapOf(bits) & ~std::uint64_t{1};
    std::size_t pos = 10;
    int used = 0;
    for (; bits; bits &= bits - 1) {
        const int i = __builtin_ctzll(bits);  // field i + 1
        const IsoTableEntry& row = IsoTableFields[static_cast<std::size_t>(i)];
        int length = static_cast<int>(row.max);
        if (row.lenKind == IsoLenKind::LL) {
            if (len - pos < 1) return -1;
            length = kBytes.decimal[in[pos]];
            if (length < 0 || static_cast<std::uint32_t>(length) > row.max) return -1;
            pos += 1;
        } else if (row.lenKind != IsoLenKind::Fixed) {
            if (len - pos < 2) return -1;
            const int hi = kBytes.decimal[in[pos]], lo = kBytes.decimal[in[pos + 1]];
            if ((hi | lo) < 0) return -1;
            length = hi * 100 + lo;
            if (static_cast<std::uint32_t>(length) > row.max) return -1;
            pos += 2;
        }
        if (length + used >= kIsoTableUnpackLimit) return -1;
        const int bytes = storedBytes(row, static_cast<unsigned>(length));
        if (len - pos < static_cast<std::size_t>(bytes)) return -1;
        msg.slots[i] = IsoTableSlot{1, static_cast<std::int16_t>(length), used};
        if (bytes <= 16 && len - pos >= 16) {
            // One move of sixteen: what lands past the value is the message's
            // own next bytes, in storage not yet used (used stays below 1024).
            std::memcpy(msg.storage + used, in + pos, 16);
        } else {
            copyValue(msg.storage + used, in + pos, static_cast<std::size_t>(bytes));
        }
        used += bytes;
        pos += bytes;
    }
    msg.used = static_cast<std::int16_t>(used);
    return 0;
}

}  // namespace brisko
