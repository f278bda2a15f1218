#include "codec/iso8583_fields.h"

#include <cstring>

namespace codec {
namespace {

// A bounded reader over the input: every take() is checked against what is left.
struct Cursor {
    const std::uint8_t* p;
    std::size_t left;
    const std::uint8_t* take(std::size_t n) {
        if (n > left) return nullptr;
        const std::uint8_t* at = p;
        p += n;
        left -= n;
        return at;
    }
};

bool bcdByte(std::uint8_t b, int& out) {
    const int hi = b >> 4, lo = b & 15;
    if (hi > 9 || lo > 9) return false;
    out = hi * 10 + lo;
    return true;
}

// HexCharValue as a table: the field builders call it once per digit.
struct NibbleTable {
    std::uint8_t v[256] = {};
    constexpr NibbleTable() {
        for (int c = '0'; c <= '9'; ++c) v[c] = static_cast<std::uint8_t>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c) v[c] = static_cast<std::uint8_t>(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c) v[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    }
};
constexpr NibbleTable kNibble;

int wireBytes(const IsoFieldDef& def, int length) {
    return def.packing == IsoPacking::Bcd ? (length + 1) / 2 : length;
}

}  // namespace

char NibbleToHexChar(int value) {
    if (value >= 0 && value <= 9) return static_cast<char>('0' + value);
    if (value >= 10 && value <= 15) return static_cast<char>('A' + value - 10);
    return '0';
}

int HexCharValue(char c) {
    return kNibble.v[static_cast<unsigned char>(c)];
}

std::optional<std::string> BytesToHexAlloc(const std::uint8_t* bytes, int count) {
    if (!bytes || count < 1) return std::nullopt;
    std::string s(static_cast<std::size_t>(count) * 2, '\0');
    for (int i = 0; i < count; ++i) {
        s[2 * i] = NibbleToHexChar(bytes[i] >> 4);
        s[2 * i + 1] = NibbleToHexChar(bytes[i] & 15);
    }
    return s;
}

std::string BcdToDigitText(const std::uint8_t* bytes, int size, int maxDigits) {
    const int n = 2 * size < maxDigits ? 2 * size : maxDigits;
    std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    for (int i = 0; i < n; ++i) {
        const std::uint8_t b = bytes[i / 2];
        s[i] = static_cast<char>(0x30 + ((i % 2) ? (b & 15) : (b >> 4)));
    }
    return s;
}

CIso8583Fields::CIso8583Fields(const CIsoFieldTable* table) : table_(table) {}

CIso8583Fields::Slot& CIso8583Fields::use(int n) {
    Slot& s = slots_[n];
    if (!s.present) {
        s.present = true;
        used_[usedCount_++] = static_cast<std::uint8_t>(n);
    }
    return s;
}

void CIso8583Fields::Clear() {
    for (int i = 0; i < usedCount_; ++i) {
        Slot& s = slots_[used_[i]];
        s.present = false;
        s.value = IsoFieldValue{};
        s.owned.clear();
    }
    usedCount_ = 0;
    std::memset(type_, 0, sizeof type_);
    std::memset(bitmap_, 0, sizeof bitmap_);
}

void CIso8583Fields::SetMessageType(const char* type) {
    std::memset(type_, 0, sizeof type_);
    if (type) std::strncpy(type_, type, sizeof type_ - 1);
}

bool CIso8583Fields::TestBit(const std::uint8_t* bitmap, int byteOffset, int n) {
    if (!bitmap || n < 1 || n > 128) return false;
    return (bitmap[byteOffset + (n - 1) / 8] >> (7 - (n - 1) % 8)) & 1;
}

void CIso8583Fields::SetBit(std::uint8_t* bitmap, int n) {
    if (!bitmap || n < 1 || n > 128) return;
    bitmap[(n - 1) / 8] = static_cast<std::uint8_t>(bitmap[(n - 1) / 8] | (0x80 >> ((n - 1) % 8)));
    if (n > 64) bitmap[0] |= 0x80;
}

std::uint8_t* CIso8583Fields::ownBytes(Slot& slot, std::size_t n) {
    slot.owned.assign(n + 1, 0);  // values keep a terminating NUL after their bytes
    return slot.owned.data();
}

const IsoFieldValue* CIso8583Fields::Field(int n) const {
    if (n < 2 || n > 128 || !slots_[n].present) return nullptr;
    return &slots_[n].value;
}

void CIso8583Fields::SetFieldData(int n, const std::uint8_t* bytes, int length) {
    if (n < 2 || n > 128 || length < 0) return;
    Slot& s = use(n);
    s.owned.clear();
    s.value = IsoFieldValue{n, bytes, length, length, length, -1};
    // A BCD field with a length prefix is given its digits: the bytes hold half as many.
    const IsoFieldDef* def = table_ ? table_->Field(n) : nullptr;
    if (def && def->packing == IsoPacking::Bcd && def->lenKind != IsoLenKind::Fixed) {
        s.value.held = wireBytes(*def, length);
        s.value.digits = length;
    }
    SetBit(bitmap_, n);
}

void CIso8583Fields::SetFieldText(int n, const char* text) {
    if (!table_ || !text || n < 2 || n > 128) return;
    const IsoFieldDef& def = *table_->Field(n);
    if (def.lenKind == IsoLenKind::Unsupported) return;
    const int len = static_cast<int>(std::strlen(text));
    Slot& s = use(n);
    const bool fixed = def.lenKind == IsoLenKind::Fixed;
    std::uint8_t* bytes = nullptr;
    int count = 0;
    int used = -1;
    if (def.packing == IsoPacking::Bcd) {
        // Digits stand left-aligned; nibbles past the text are 0.
        const int digits = fixed ? def.maxLength : len;
        count = (digits + 1) / 2;
        bytes = ownBytes(s, static_cast<std::size_t>(count));
        used = len < digits ? len : digits;
        const auto* t = reinterpret_cast<const unsigned char*>(text);
        int i = 0;
        for (; i + 1 < used; i += 2)
            bytes[i / 2] = static_cast<std::uint8_t>(kNibble.v[t[i]] << 4 | kNibble.v[t[i + 1]]);
        if (i < used) bytes[i / 2] = static_cast<std::uint8_t>(kNibble.v[t[i]] << 4);
    } else if (fixed) {
        // A short text is filled out with blanks, so the field never packs bytes it does not hold.
        count = def.maxLength;
        bytes = ownBytes(s, static_cast<std::size_t>(count));
        std::memset(bytes, ' ', static_cast<std::size_t>(count));
        std::memcpy(bytes, text, static_cast<std::size_t>(len < count ? len : count));
    } else {
        count = len;
        bytes = ownBytes(s, static_cast<std::size_t>(count));
        std::memcpy(bytes, text, static_cast<std::size_t>(len));
    }
    // Fixed fields carry their wire size; variable ones the text's length (BCD: digits).
    s.value = IsoFieldValue{n, bytes, fixed ? count : len, fixed ? count : len, count, used};
    SetBit(bitmap_, n);
}

int CIso8583Fields::Pack(bool withMac, std::uint8_t* out, std::size_t cap) {
    if (!table_) return kIsoPackMissing;
    if (withMac) SetBit(bitmap_, 64);
    if (std::strlen(type_) < 4) return kIsoPackMissing;
    std::uint8_t buf[kIsoMaxMessage];
    std::size_t w = 0;
    buf[w++] = static_cast<std::uint8_t>((type_[0] - '0') * 16 + ((type_[1] - '0') & 15));
    buf[w++] = static_cast<std::uint8_t>((type_[2] - '0') * 16 + ((type_[3] - '0') & 15));
    const bool secondary = bitmap_[0] & 0x80;
    const int last = secondary ? 128 : 64;
    std::memcpy(buf + w, bitmap_, secondary ? 16 : 8);
    w += secondary ? 16 : 8;
    for (int n = 2; n <= last; ++n) {
        if (n % 8 == 1 && !bitmap_[n / 8]) {  // a whole empty bitmap byte
            n += 7;
            continue;
        }
        if (!TestBit(bitmap_, 0, n)) continue;
        const Slot& s = slots_[n];
        if (!s.present || (!s.value.data && s.value.length > 0)) return kIsoPackMissing;
        const IsoFieldDef& def = *table_->Field(n);
        int bytes = 0;
        switch (def.lenKind) {
            case IsoLenKind::Fixed:
                bytes = def.fixedBytes();
                // A value shorter than its field cannot be packed without reading past it.
                if (s.value.size < bytes) return kIsoPackMissing;
                break;
            case IsoLenKind::LLVar:
                if (s.value.length > 99) return kIsoPackTooLong;
                if (w + 1 > sizeof buf) return kIsoPackTooLong;
                buf[w++] = static_cast<std::uint8_t>((s.value.length / 10) << 4 | s.value.length % 10);
                bytes = wireBytes(def, s.value.length);
                break;
            case IsoLenKind::LLLVar:
                if (s.value.length > 999) return kIsoPackTooLong;
                if (w + 2 > sizeof buf) return kIsoPackTooLong;
                buf[w++] = static_cast<std::uint8_t>(s.value.length / 100);
                buf[w++] = static_cast<std::uint8_t>((s.value.length / 10 % 10) << 4 | s.value.length % 10);
                bytes = wireBytes(def, s.value.length);
                break;
            default:
                return kIsoPackUnsupported;
        }
        if (w + static_cast<std::size_t>(bytes) > sizeof buf) return kIsoPackTooLong;
        if (bytes > 0) std::memcpy(buf + w, s.value.data, static_cast<std::size_t>(bytes));
        w += static_cast<std::size_t>(bytes);
    }
    if (!out || w > cap) return kIsoPackTooLong;
    std::memcpy(out, buf, w);
    return static_cast<int>(w);
}

bool CIso8583Fields::Unpack(const std::uint8_t* in, std::size_t len, std::size_t offset) {
    Clear();
    if (!table_ || !in || offset >= len) return false;
    Cursor c{in + offset, len - offset};
    const std::uint8_t* t = c.take(2);
    if (!t) return false;
    type_[0] = NibbleToHexChar(t[0] >> 4);
    type_[1] = NibbleToHexChar(t[0] & 15);
    type_[2] = NibbleToHexChar(t[1] >> 4);
    type_[3] = NibbleToHexChar(t[1] & 15);
    if (c.left < 1) return false;
    const bool secondary = c.p[0] & 0x80;
    const std::uint8_t* bm = c.take(secondary ? 16 : 8);
    if (!bm) return false;
    std::memcpy(bitmap_, bm, secondary ? 16 : 8);
    const int last = secondary ? 128 : 64;
    for (int n = 2; n <= last; ++n) {
        if (n % 8 == 1 && !bitmap_[n / 8]) {
            n += 7;
            continue;
        }
        if (!TestBit(bitmap_, 0, n)) continue;
        const IsoFieldDef& def = *table_->Field(n);
        int bytes = 0;
        int length = 0;  // what the prefix carries (BCD: digits), so the value packs again as it came
        switch (def.lenKind) {
            case IsoLenKind::Fixed:
                bytes = length = def.fixedBytes();
                break;
            case IsoLenKind::LLVar: {
                const std::uint8_t* p = c.take(1);
                if (!p || !bcdByte(p[0], length)) return false;
                bytes = wireBytes(def, length);
                break;
            }
            case IsoLenKind::LLLVar: {
                const std::uint8_t* p = c.take(2);
                int tu = 0;
                if (!p || (p[0] & 15) > 9 || !bcdByte(p[1], tu)) return false;
                length = (p[0] & 15) * 100 + tu;
                bytes = wireBytes(def, length);
                break;
            }
            default:
                return false;
        }
        const std::uint8_t* data = c.take(static_cast<std::size_t>(bytes));
        if (!data) return false;  // the field runs past the input
        Slot& s = use(n);
        std::uint8_t* own = ownBytes(s, static_cast<std::size_t>(bytes));
        if (bytes > 0) std::memcpy(own, data, static_cast<std::size_t>(bytes));
        s.value = IsoFieldValue{n, own, length, bytes, bytes, -1};
    }
    return true;
}

std::optional<std::string> CIso8583Fields::GetFieldText(int n) const {
    const IsoFieldValue* v = Field(n);
    if (!v || !v->data || v->held <= 0 || !table_) return std::nullopt;
    const IsoFieldDef& def = *table_->Field(n);
    if (v->digits >= 0) {
        // Set from digits: read back those digits, never the size, which counts
        // digits while the bytes hold half as many.
        if (v->digits == 0 || (v->digits + 1) / 2 > v->held) return std::nullopt;
        std::string s(static_cast<std::size_t>(v->digits), '\0');
        for (int i = 0; i < v->digits; ++i) {
            const int nibble = (i % 2) ? (v->data[i / 2] & 15) : (v->data[i / 2] >> 4);
            s[i] = def.content == IsoContent::Digits ? static_cast<char>(0x30 + nibble) : NibbleToHexChar(nibble);
        }
        return s;
    }
    const int bytes = v->size < v->held ? v->size : v->held;
    if (bytes <= 0) return std::nullopt;
    switch (def.content) {
        case IsoContent::Text:
            return std::string(reinterpret_cast<const char*>(v->data), static_cast<std::size_t>(bytes));
        case IsoContent::Digits:
            return BcdToDigitText(v->data, bytes, def.maxLength);
        case IsoContent::Hex:
            return BytesToHexAlloc(v->data, bytes);
    }
    return std::nullopt;
}

}  // namespace codec
