#include "hostlink/iso8583_new.h"

#include <cstring>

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

// A length prefix of 2 or 4 decimal digits; -1 for a nibble above 9.
int readPrefix(const std::uint8_t* p, int digits) {
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const int nib = (i % 2 == 0) ? p[i / 2] >> 4 : p[i / 2] & 0x0F;
        if (nib > 9) return -1;
        value = value * 10 + nib;
    }
    return value;
}

// A slot as the record holds it is only trusted once it lies inside the storage.
bool slotInside(const IsoTableEntry& row, const IsoTableSlot& s) {
    if (s.length < 0 || static_cast<std::uint32_t>(s.length) > row.max || s.offset < 0) return false;
    return s.offset + storedBytes(row, s.length) <= kIsoTableStorage;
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
    static const char digits[] = "0123456789ABCDEF";
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) codec::UnpackEightHex(src + i / 2, dst + i);
#endif
    while (i + 8 <= count && codec::UnpackFourBcd(src + i / 2, dst + i, true)) i += 8;
    for (; i < count; ++i) dst[i] = digits[(i % 2 == 0) ? src[i / 2] >> 4 : src[i / 2] & 0x0F];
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
    for (auto& s : msg.slots) s.present = 0;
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
    if (static_cast<std::uint32_t>(len) > row.max) len = static_cast<int>(row.max);
    const int given = len;
    if (row.lenKind == IsoLenKind::Fixed) len = static_cast<int>(row.max);
    if (msg.used < 0 || msg.used + len >= kIsoTableStorage) return -1;

    // The padded text goes straight into the storage; packed rows take a
    // nibble pair from each two characters.
    IsoTableSlot& slot = msg.slots[field - 1];
    slot.present = 1;
    slot.length = static_cast<std::int16_t>(len);
    slot.offset = msg.used;
    std::uint8_t* at = msg.storage + msg.used;
    const int pad = len - given;
    const bool right = row.packing == IsoPacking::BcdRight || row.packing == IsoPacking::TextRight;
    const char fill = row.packing == IsoPacking::BcdRight ? '0' : ' ';
    if (!isPacked(row.packing)) {
        std::memcpy(at + (right ? pad : 0), data, given);
        std::memset(at + (right ? 0 : given), fill, pad);
    } else {
        const auto charAt = [&](int i) {
            return right ? (i < pad ? fill : data[i - pad]) : (i < given ? data[i] : fill);
        };
        // Characters 0x30-0x3F give their low nibble by the rule, eight at a time.
        int i = 0;
        if (!right || pad == 0) {
#if defined(__SSE2__)
            while (i + 16 <= given && codec::PackSixteenBcd(data + i, at + i / 2)) i += 16;
#endif
            while (i + 8 <= given && codec::PackEightBcd(data + i, at + i / 2, false)) i += 8;
        }
        for (; i < len; i += 2) {
            const int hi = nibbleOf(charAt(i)) << 4;
            at[i / 2] = static_cast<std::uint8_t>(i + 1 < len ? hi | nibbleOf(charAt(i + 1)) : hi);
        }
    }
    msg.used = static_cast<std::int16_t>(msg.used + storedBytes(row, len));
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
    if (isPacked(row.packing)) bcd_to_asc(out, msg.storage + slot.offset, slot.length);
    else std::memcpy(out, msg.storage + slot.offset, slot.length);
    out[slot.length] = '\0';
    codec::TrimBlanksBoth(out);
    return slot.length;
}

int CISO8583_NEW::Pack(std::uint8_t* out, std::size_t outSize, const IsoTableMessage& msg) const {
    if (!out || outSize < 10) return -1;
    asc_to_bcd(out, msg.msgType, 4);
    std::uint8_t* bitmap = out + 2;
    std::memset(bitmap, 0, 8);
    std::size_t pos = 10;
    auto put = [&](const std::uint8_t* bytes, std::size_t n) {
        if (n > outSize - pos) return false;
        if (bytes) codec::CopyFieldBytes(out + pos, bytes, n);
        else std::memset(out + pos, 0, n);
        pos += n;
        return true;
    };
    for (int n = 2; n <= 64; ++n) {
        const IsoTableSlot& slot = msg.slots[n - 1];
        if (slot.present != 1) continue;
        const IsoTableEntry& row = IsoTableFields[n - 1];
        if (!slotInside(row, slot)) return -1;
        bitmap[(n - 1) / 8] |= static_cast<std::uint8_t>(0x80 >> ((n - 1) % 8));
        if (row.lenKind != IsoLenKind::Fixed) {
            // "%02ld" or "%04ld" of the length, packed: the maxima keep it within the width.
            const int v = slot.length;
            const std::uint8_t prefix[2] = {
                static_cast<std::uint8_t>((v / 1000 % 10) << 4 | (v / 100 % 10)),
                static_cast<std::uint8_t>((v / 10 % 10) << 4 | (v % 10))};
            const bool ll = row.lenKind == IsoLenKind::LL;
            if (!put(ll ? prefix + 1 : prefix, ll ? 1 : 2)) return -1;
        }
        if (!put(msg.storage + slot.offset, storedBytes(row, slot.length))) return -1;
    }
    const IsoTableSlot& mac = msg.slots[127];
    if (mac.present == 1) {
        // Field 128 goes out as bit 64 with 8 bytes; it stores 4, the rest are zeros.
        const IsoTableEntry& row = IsoTableFields[127];
        if (!slotInside(row, mac)) return -1;
        const std::size_t stored = storedBytes(row, mac.length);
        bitmap[7] |= 0x01;
        if (!put(msg.storage + mac.offset, stored) || !put(nullptr, 8 - stored)) return -1;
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
    bcd_to_asc(msg.msgType, in, 4);
    msg.msgType[4] = '\0';
    const std::uint8_t* bitmap = in + 2;
    std::size_t pos = 10;
    int used = 0;
    for (int n = 2; n <= 64; ++n) {
        if (!(bitmap[(n - 1) / 8] & (0x80 >> ((n - 1) % 8)))) continue;
        const IsoTableEntry& row = IsoTableFields[n - 1];
        int length = static_cast<int>(row.max);
        if (row.lenKind != IsoLenKind::Fixed) {
            const int width = row.lenKind == IsoLenKind::LL ? 2 : 4;
            if (len - pos < static_cast<std::size_t>(width / 2)) return -1;
            length = readPrefix(in + pos, width);
            if (length < 0 || static_cast<std::uint32_t>(length) > row.max) return -1;
            pos += width / 2;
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
