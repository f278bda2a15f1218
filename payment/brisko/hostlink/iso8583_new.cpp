#include "hostlink/iso8583_new.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec/bcd_blocks.h"
#include "codec/conversions.h"

namespace brisko {
namespace {

bool isPacked(IsoPacking p) { return p == IsoPacking::BcdLeft || p == IsoPacking::BcdRight; }

int storedBytes(const IsoTableEntry& row, int length) {
    return isPacked(row.packing) ? (length + 1) / 2 : length;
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

// A slot as the record holds it is only trusted once it lies inside the storage.
bool slotInside(const IsoTableEntry& row, const IsoTableSlot& s) {
    if (s.length < 0 || static_cast<std::uint32_t>(s.length) > row.max || s.offset < 0) return false;
    return s.offset + storedBytes(row, s.length) <= kIsoTableStorage;
}

// n characters into (n + 1) / 2 bytes by the nibble rule, an odd last one
// followed by a 0 nibble; runs of 0x30-0x3F a block at a time.
void packNibbles(std::uint8_t* at, const char* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    while (i + 16 <= n && codec::PackSixteenBcd(s + i, at + i / 2)) i += 16;
#endif
    while (i + 8 <= n && codec::PackEightBcd(s + i, at + i / 2, false)) i += 8;
    if (i + 4 <= n && codec::kBlocksLittleEndian) {
        std::uint32_t x;
        std::memcpy(&x, s + i, 4);
        if ((x & 0xF0F0F0F0u) == 0x30303030u) {
            x &= 0x0F0F0F0Fu;  // bytes a b c d: ab, cd
            at[i / 2] = static_cast<std::uint8_t>((x & 0xFF) << 4 | (x >> 8 & 0xFF));
            at[i / 2 + 1] = static_cast<std::uint8_t>((x >> 16 & 0xFF) << 4 | x >> 24);
            i += 4;
        }
    }
    for (; i + 1 < n; i += 2) at[i / 2] = static_cast<std::uint8_t>(nibbleOf(s[i]) << 4 | nibbleOf(s[i + 1]));
    if (i < n) at[i / 2] = static_cast<std::uint8_t>(nibbleOf(s[i]) << 4);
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

void CISO8583_NEW::asc_to_bcd(std::uint8_t* dst, const char* src, int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint8_t nib = nibbleOf(src[i]);
        if (i % 2 == 0) dst[i / 2] = static_cast<std::uint8_t>(nib << 4);
        else dst[i / 2] = static_cast<std::uint8_t>(dst[i / 2] | nib);
    }
}

void CISO8583_NEW::bcd_to_asc(char* dst, const std::uint8_t* src, int count) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) codec::UnpackEightHex(src + i / 2, dst + i);
#endif
    for (; i + 8 <= count && codec::UnpackFourHex(src + i / 2, dst + i); i += 8) {
    }
    for (; i + 1 < count; i += 2) std::memcpy(dst + i, kBytes.hex[src[i / 2]], 2);
    if (i < count) dst[i] = kBytes.hex[src[i / 2]][0];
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
    std::memset(msg.slots, 0, sizeof msg.slots);
    msg.used = 0;
}

int CISO8583_NEW::SetField(IsoTableMessage& msg, int field, const char* data, int len) const {
    if (len == 0) return 0;
    if (!data || len < 0) return -1;
    if (field == 0) {
        // The type is 4 characters; a shorter text is not read past its end.
        std::memset(msg.msgType, 0, sizeof msg.msgType);
        std::memcpy(msg.msgType, data, len < 4 ? len : 4);
        return 0;
    }
    if (field < 2 || field > 128) return -1;
    const IsoTableEntry& row = IsoTableFields[field - 1];
    const int given = static_cast<std::uint32_t>(len) > row.max ? static_cast<int>(row.max) : len;
    const int full = row.lenKind == IsoLenKind::Fixed ? static_cast<int>(row.max) : given;
    if (msg.used < 0 || msg.used + full >= kIsoTableStorage) return -1;

    // The padded value goes straight into the storage: text rows padded with
    // blanks, packed rows a nibble pair from each two characters, padded with 0 nibbles.
    IsoTableSlot& slot = msg.slots[field - 1];
    slot.present = 1;
    slot.length = static_cast<std::int16_t>(full);
    slot.offset = msg.used;
    std::uint8_t* at = msg.storage + msg.used;
    const int pad = full - given;
    switch (row.packing) {
        case IsoPacking::TextLeft:
            codec::CopyFieldBytes(at, reinterpret_cast<const std::uint8_t*>(data), static_cast<std::size_t>(given));
            if (pad) std::memset(at + given, ' ', static_cast<std::size_t>(pad));
            break;
        case IsoPacking::TextRight:
            if (pad) std::memset(at, ' ', static_cast<std::size_t>(pad));
            codec::CopyFieldBytes(at + pad, reinterpret_cast<const std::uint8_t*>(data), static_cast<std::size_t>(given));
            break;
        case IsoPacking::BcdLeft:
            packNibbles(at, data, given);
            for (int b = (given + 1) / 2; b < (full + 1) / 2; ++b) at[b] = 0;
            break;
        case IsoPacking::BcdRight: {
            std::uint8_t* b = at;
            for (int z = 0; z < pad / 2; ++z) *b++ = 0;
            if (pad % 2) {
                *b++ = nibbleOf(data[0]);
                packNibbles(b, data + 1, given - 1);
            } else {
                packNibbles(b, data, given);
            }
            break;
        }
    }
    msg.used = static_cast<std::int16_t>(msg.used + storedBytes(row, full));
    return 0;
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
    if (field < 2 || field > 128) return -1;
    const IsoTableEntry& row = IsoTableFields[field - 1];
    const IsoTableSlot& slot = msg.slots[field - 1];
    if (slot.present != 1 || !slotInside(row, slot)) return -1;
    if (static_cast<std::size_t>(slot.length) >= outSize) return -1;
    if (isPacked(row.packing)) {
        // Hexadecimal characters: nothing to trim.
        bcd_to_asc(out, msg.storage + slot.offset, slot.length);
        out[slot.length] = '\0';
    } else {
        std::memcpy(out, msg.storage + slot.offset, static_cast<std::size_t>(slot.length));
        out[slot.length] = '\0';
        trimBlanks(out, slot.length);
    }
    return slot.length;
}

int CISO8583_NEW::Pack(std::uint8_t* out, std::size_t outSize, const IsoTableMessage& msg) const {
    if (!out || outSize < 10) return -1;
    asc_to_bcd(out, msg.msgType, 4);
    std::uint8_t* bitmap = out + 2;
    std::memset(bitmap, 0, 8);
    std::size_t pos = 10;
    // Fields 2-64 in rising order: slot 0 (the bitmap's own field) is never packed.
    for (std::uint64_t set = presentSlots(msg) & ~std::uint64_t{1}; set; set &= set - 1) {
        const int n = __builtin_ctzll(set) + 1;
        const IsoTableSlot& slot = msg.slots[n - 1];
        const IsoTableEntry& row = IsoTableFields[n - 1];
        if (!slotInside(row, slot)) return -1;
        bitmap[(n - 1) / 8] |= static_cast<std::uint8_t>(0x80 >> ((n - 1) % 8));
        if (row.lenKind != IsoLenKind::Fixed) {
            // "%02ld" or "%04ld" of the length, packed: the maxima keep it within the width.
            const auto v = static_cast<unsigned>(slot.length);  // not negative: the slot lies inside
            if (row.lenKind == IsoLenKind::LL) {
                if (outSize - pos < 1) return -1;
                out[pos++] = kBytes.bcd[v % 100];
            } else {
                if (outSize - pos < 2) return -1;
                out[pos++] = kBytes.bcd[v / 100 % 100];
                out[pos++] = kBytes.bcd[v % 100];
            }
        }
        const std::size_t bytes = static_cast<std::size_t>(storedBytes(row, slot.length));
        if (bytes > outSize - pos) return -1;
        codec::CopyFieldBytes(out + pos, msg.storage + slot.offset, bytes);
        pos += bytes;
    }
    const IsoTableSlot& mac = msg.slots[127];
    if (mac.present == 1) {
        // Field 128 goes out as bit 64 with 8 bytes; it stores 4, the rest are zeros.
        const IsoTableEntry& row = IsoTableFields[127];
        if (!slotInside(row, mac)) return -1;
        const std::size_t stored = static_cast<std::size_t>(storedBytes(row, mac.length));
        bitmap[7] |= 0x01;
        if (8 > outSize - pos) {
            // As far as it goes, as the bytes would have been written one part after the other.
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
    const std::uint8_t* bitmap = in + 2;
    std::size_t pos = 10;
    int used = 0;
    // Set bits only, lowest field first; bit 1 (a second bitmap) is not read.
    for (int at = 0; at < 8; ++at)
        for (unsigned bits = at == 0 ? bitmap[0] & 0x7Fu : bitmap[at]; bits;) {
            const int k = __builtin_clz(bits) - 24;
            bits &= ~(0x80u >> k);
            const int n = 8 * at + k + 1;
            const IsoTableEntry& row = IsoTableFields[n - 1];
            int length = static_cast<int>(row.max);
            if (row.lenKind == IsoLenKind::LL) {
                if (len - pos < 1) return -1;
                length = kBytes.decimal[in[pos]];
                if (length < 0 || static_cast<std::uint32_t>(length) > row.max) return -1;
                pos += 1;
            } else if (row.lenKind != IsoLenKind::Fixed) {
                if (len - pos < 2) return -1;
                const int hi = kBytes.decimal[in[pos]], lo = kBytes.decimal[in[pos + 1]];
                if (hi < 0 || lo < 0) return -1;
                length = hi * 100 + lo;
                if (static_cast<std::uint32_t>(length) > row.max) return -1;
                pos += 2;
            }
            if (length + used >= kIsoTableUnpackLimit) return -1;
            const int bytes = storedBytes(row, length);
            if (len - pos < static_cast<std::size_t>(bytes)) return -1;
            IsoTableSlot& slot = msg.slots[n - 1];
            slot.length = static_cast<std::int16_t>(length);
            slot.offset = used;
            codec::CopyFieldBytes(msg.storage + used, in + pos, static_cast<std::size_t>(bytes));
            slot.present = 1;
            used += bytes;
            pos += bytes;
        }
    msg.used = static_cast<std::int16_t>(used);
    return 0;
}

}  // namespace brisko
