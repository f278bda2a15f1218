#include "codec/iso8583_fields.h"

#include <climits>
#include <cstring>

#include "codec/bcd_blocks.h"

namespace codec {
namespace {

// Each byte's value as two BCD digits, or kNotBcd where a nibble is above 9.
constexpr std::uint8_t kNotBcd = 0xFF;
struct BcdTable {
    std::uint8_t v[256] = {};
    constexpr BcdTable() {
        for (int b = 0; b < 256; ++b) v[b] = (b >> 4) > 9 || (b & 15) > 9 ? kNotBcd : static_cast<std::uint8_t>((b >> 4) * 10 + (b & 15));
    }
};
constexpr BcdTable kBcd;

// The bitmap's bytes `at`..`at + 7` as one word with the field of each bit
// at bit (n - 1) % 64, as the present slots are kept.
inline std::uint64_t lowFirst(const std::uint8_t* at) {
    std::uint64_t w;
    std::memcpy(&w, at, 8);
    if (!kBlocksLittleEndian) w = __builtin_bswap64(w);
    // Each byte's bits reversed: its first field in its lowest bit.
    w = (w >> 1 & 0x5555555555555555ull) | (w & 0x5555555555555555ull) << 1;
    w = (w >> 2 & 0x3333333333333333ull) | (w & 0x3333333333333333ull) << 2;
    return (w >> 4 & 0x0F0F0F0F0F0F0F0Full) | (w & 0x0F0F0F0F0F0F0F0Full) << 4;
}

// Calls visit(n) for each field present in `have` (field n at bit (n - 1) % 64
// of word (n - 1) / 64), lowest number first.
template <typename Visit>
inline __attribute__((always_inline)) void forEachIn(const std::uint64_t* have, Visit visit) {
    for (int k = 0; k < 2; ++k)
        for (std::uint64_t w = have[k]; w; w &= w - 1) visit(64 * k + __builtin_ctzll(w) + 1);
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

// Calls visit(n) for each field whose bit is set, lowest number first (bit 1
// stands for the second bitmap, not a field); stops at the first false.
template <typename Visit>
inline bool forEachSetField(const std::uint8_t* bitmap, Visit visit) {
    const int bitmapBytes = bitmap[0] & 0x80 ? 16 : 8;
    for (int at = 0; at < bitmapBytes; ++at)
        for (unsigned bits = at == 0 ? bitmap[0] & 0x7Fu : bitmap[at]; bits;) {
            const int k = __builtin_clz(bits) - 24;  // the highest set bit: the lowest field number
            bits &= ~(0x80u >> k);
            if (!visit(8 * at + k + 1)) return false;
        }
    return true;
}

// Marks a slot whose value Pack refuses.
constexpr int kBadWire = -1;

// The bytes Pack writes for a value (its length prefix and its bytes), or
// kBadWire where Pack refuses it: the same checks as the measuring walk.
inline __attribute__((always_inline)) int wireOf(const IsoFieldDef& def, const IsoFieldValue& v) {
    if (!v.data && v.length > 0) return kBadWire;
    switch (def.lenKind) {
        case IsoLenKind::Fixed:
            return v.size < def.fixedBytes() ? kBadWire : def.fixedBytes();
        case IsoLenKind::LLVar:
            return v.length > 99 ? kBadWire : 1 + wireBytes(def, v.length);
        case IsoLenKind::LLLVar:
            return v.length > 999 ? kBadWire : 2 + wireBytes(def, v.length);
        default:
            return kBadWire;
    }
}

// The type and the bitmap of a sound message; returns where its fields go.
inline std::uint8_t* packHead(std::uint8_t* out, const char* type, const std::uint8_t* bitmap) {
    out[0] = static_cast<std::uint8_t>((type[0] - '0') * 16 + ((type[1] - '0') & 15));
    out[1] = static_cast<std::uint8_t>((type[2] - '0') * 16 + ((type[3] - '0') & 15));
    const int bitmapBytes = bitmap[0] & 0x80 ? 16 : 8;
    std::memcpy(out + 2, bitmap, static_cast<std::size_t>(bitmapBytes));
    return out + 2 + bitmapBytes;
}

// A length prefix of one or two bytes (prefix) for `length`; returns past it.
inline std::uint8_t* putPrefix(std::uint8_t* at, unsigned prefix, int length) {
    if (prefix == 1) {
        *at++ = static_cast<std::uint8_t>((length / 10) << 4 | length % 10);
    } else if (prefix == 2) {
        *at++ = static_cast<std::uint8_t>(length / 100);
        *at++ = static_cast<std::uint8_t>((length / 10 % 10) << 4 | length % 10);
    }
    return at;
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

namespace {

// Each byte's two characters, looked up whole: digits as 0x30 plus the nibble,
// hexadecimal in upper case.
struct PairTable {
    char digits[256][2] = {};
    char hex[256][2] = {};
    std::uint8_t bcd[100] = {};  // 0-99 as a packed byte
    constexpr PairTable() {
        for (int v = 0; v < 100; ++v) bcd[v] = static_cast<std::uint8_t>((v / 10) << 4 | v % 10);
        for (int b = 0; b < 256; ++b) {
            digits[b][0] = static_cast<char>(0x30 + (b >> 4));
            digits[b][1] = static_cast<char>(0x30 + (b & 15));
            hex[b][0] = "0123456789ABCDEF"[b >> 4];
            hex[b][1] = "0123456789ABCDEF"[b & 15];
        }
    }
};
constexpr PairTable kPairs;

// The text forms write straight into a string the caller may reuse.
void hexChars(char* o, const std::uint8_t* bytes, int count) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= count; i += 8) UnpackEightHex(bytes + i, o + 2 * i);
#endif
    for (; i + 4 <= count && UnpackFourHex(bytes + i, o + 2 * i); i += 4) {
    }
    for (; i < count; ++i) std::memcpy(o + 2 * i, kPairs.hex[bytes[i]], 2);
}

// `digits` nibbles, first the high one, as hexadecimal characters.
void nibbleChars(char* o, const std::uint8_t* bytes, int digits) {
    hexChars(o, bytes, digits / 2);
    if (digits % 2) o[digits - 1] = kPairs.hex[bytes[digits / 2]][0];
}

void digitChars(char* o, const std::uint8_t* bytes, int n) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) UnpackEightBcd(bytes + i / 2, o + i);
#endif
    for (; i + 8 <= n && UnpackFourBcd(bytes + i / 2, o + i, false); i += 8) {
    }
    for (; i + 1 < n; i += 2) std::memcpy(o + i, kPairs.digits[bytes[i / 2]], 2);
    if (i < n) o[i] = kPairs.digits[bytes[i / 2]][0];
}

template <typename Write>
void textInto(std::string& s, int n, Write write) {
    if (n <= 0) {
        s.clear();
        return;
    }
    // A reused string mostly shrinks or keeps its size: that stays inline, only
    // growing calls into the library (which fills what it adds).
    const auto size = static_cast<std::size_t>(n);
    if (size <= s.size()) s.erase(size);
    else s.resize(size);
    write(&s[0]);
}

void hexInto(std::string& s, const std::uint8_t* bytes, int count) {
    textInto(s, count > 0 ? 2 * count : 0, [&](char* o) { hexChars(o, bytes, count); });
}

void digitsInto(std::string& s, const std::uint8_t* bytes, int size, int maxDigits) {
    const int n = 2 * size < maxDigits ? 2 * size : maxDigits;
    textInto(s, n, [&](char* o) { digitChars(o, bytes, n); });
}

}  // namespace

std::optional<std::string> BytesToHexAlloc(const std::uint8_t* bytes, int count) {
    if (!bytes || count < 1) return std::nullopt;
    std::string s;
    hexInto(s, bytes, count);
    return s;
}

std::string BcdToDigitText(const std::uint8_t* bytes, int size, int maxDigits) {
    std::string s;
    digitsInto(s, bytes, size, maxDigits);
    return s;
}

CIso8583Fields::CIso8583Fields(const CIsoFieldTable* table)
    : table_(table), arena_(new std::uint8_t[kArenaBytes + kSlack]) {}

inline CIso8583Fields::Slot& CIso8583Fields::use(int n, int wire) {
    Slot& s = slots_[n];
    const auto m = static_cast<unsigned>(n - 1);
    const std::uint64_t mark = 1ull << (m & 63);
    if (have_[m >> 6] & mark) {  // set again: its old size leaves the totals
        if (s.wire == kBadWire) --badCount_;
        else wireTotal_ -= s.wire;
    }
    have_[m >> 6] |= mark;
    ordered_ = ordered_ & (n > lastSet_);
    lastSet_ = n;
    bitmap_[m >> 3] = static_cast<std::uint8_t>(bitmap_[m >> 3] | (0x80u >> (m & 7)));
    if (m >= 64) bitmap_[0] |= 0x80;
    if (wire == kBadWire) ++badCount_;
    else wireTotal_ += wire;
    s.wire = wire;
    return s;
}

void CIso8583Fields::Clear() {
    // An absent slot's value is never read: each use sets it whole.
    arenaUsed_ = 0;
    wireTotal_ = 0;
    badCount_ = 0;
    partial_ = false;
    spliceCount_ = 0;
    lastSet_ = 0;
    ordered_ = true;
    std::memset(type_, 0, sizeof type_);
    std::memset(bitmap_, 0, sizeof bitmap_);
    have_[0] = have_[1] = 0;
}

void CIso8583Fields::SetMessageType(const char* type) {
    // Made aside and stored whole: a store into the message could be a byte of the text.
    char t[sizeof type_] = {};
    if (type)
        for (std::size_t i = 0; i < sizeof t - 1 && type[i]; ++i) t[i] = type[i];
    std::memcpy(type_, t, sizeof t);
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

namespace {
// Past the arena: rare, kept out of the sets' own code.
__attribute__((noinline, cold)) std::uint8_t* ownedRoom(std::vector<std::uint8_t>& owned, std::size_t n) {
    if (owned.size() < n) owned.resize(n);
    return owned.data();
}
}  // namespace

inline std::uint8_t* CIso8583Fields::room(Slot& slot, std::size_t n) {
    if (__builtin_expect(n <= kArenaBytes - arenaUsed_, 1)) {
        std::uint8_t* at = arena_.get() + arenaUsed_;
        arenaUsed_ += n;
        return at;
    }
    ordered_ = false;
    return ownedRoom(slot.owned, n + kSlack);
}

void CIso8583Fields::splice(const std::uint8_t* data, int bytes) {
    if (spliceCount_ == kMaxSplices) {
        ordered_ = false;
        return;
    }
    splices_[spliceCount_++] = Splice{static_cast<std::uint32_t>(arenaUsed_), static_cast<std::uint32_t>(bytes), data};
}

void CIso8583Fields::SetFieldData(int n, const std::uint8_t* bytes, int length) {
    if (n < 2 || n > 128 || length < 0) return;
    IsoFieldValue v{n, bytes, length, length, length, -1};
    // A BCD field with a length prefix is given its digits: the bytes hold half as many.
    if (table_) {
        const IsoFieldPlan& p = table_->Plan(n);
        if (p.bcd && p.prefix != 0) {
            v.held = (length + 1) / 2;
            v.digits = length;
        }
    }
    Slot& s = use(n, table_ ? wireOf(*table_->Field(n), v) : kBadWire);
    s.wireAt = nullptr;  // the caller's bytes are read when packed
    s.value = v;
    if (s.wire == kBadWire || !ordered_) return;
    // The prefix goes into the arena, the bytes stay the caller's.
    const unsigned prefix = table_->Plan(n).prefix;
    if (prefix) putPrefix(room(s, prefix), prefix, length);
    const int valueBytes = s.wire - static_cast<int>(prefix);
    if (valueBytes > 0) splice(v.data, valueBytes);
}

void CIso8583Fields::SetFieldText(int n, const char* text) {
    if (!table_ || !text || n < 2 || n > 128) return;
    const IsoFieldPlan& p = table_->Plan(n);
    if (p.prefix == kIsoNoPrefix) return;
    // A fixed field reads no further than its own length.
    setText(n, p, text, static_cast<int>(p.prefix == 0 ? strnlen(text, p.maxLength) : std::strlen(text)));
}

void CIso8583Fields::SetFieldText(int n, const char* text, std::size_t length) {
    if (!table_ || !text || n < 2 || n > 128) return;
    const IsoFieldPlan& p = table_->Plan(n);
    if (p.prefix == kIsoNoPrefix) return;
    if (p.prefix == 0 && length > static_cast<std::size_t>(p.maxLength)) length = static_cast<std::size_t>(p.maxLength);
    // No text of the NUL-ended form is this long: refused rather than cut.
    if (length > static_cast<std::size_t>(INT_MAX / 2)) return;
    setText(n, p, text, static_cast<int>(length));
}

namespace {

#if !defined(__SSE2__)
// Four characters '0'-'9' into two BCD bytes; false, nothing written, for any other.
inline bool packFourDigits(const unsigned char* t, std::uint8_t* out) {
    if (!kBlocksLittleEndian) return false;
    std::uint32_t x;
    std::memcpy(&x, t, 4);
    if ((x & 0xF0F0F0F0u) != 0x30303030u || ((x + 0x06060606u) & 0xF0F0F0F0u) != 0x30303030u) return false;
    out[0] = static_cast<std::uint8_t>((x & 0x0F) << 4 | (x >> 8 & 0x0F));
    out[1] = static_cast<std::uint8_t>((x >> 16 & 0x0F) << 4 | (x >> 24 & 0x0F));
    return true;
}

#endif

#if defined(__SSE2__)
// The values of sixteen characters, where all of them are '0'-'9'.
inline bool digitValues(__m128i x, __m128i& d) {
    d = _mm_sub_epi8(x, _mm_set1_epi8('0'));
    const __m128i nine = _mm_set1_epi8(9);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(d, nine), nine)) == 0xFFFF;
}

// Up to eight characters (`r`) as one word, first in the low byte, the rest '0'.
inline std::uint64_t paddedWord(const unsigned char* t, unsigned r) {
    std::uint64_t x = 0;
    if (r >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, t, 4);
        std::memcpy(&b, t + r - 4, 4);
        x = a | static_cast<std::uint64_t>(b) << (8 * (r - 4));
    } else if (r) {
        x = t[0] | static_cast<std::uint64_t>(t[r / 2]) << (8 * (r / 2)) | static_cast<std::uint64_t>(t[r - 1]) << (8 * (r - 1));
    }
    const std::uint64_t keep = r >= 8 ? ~0ull : (1ull << (8 * r)) - 1;
    return (x & keep) | (0x3030303030303030ull & ~keep);
}

// Up to fifteen characters (`r`) as a block, the rest '0', whose nibble is 0.
// Made in registers: a load of a block made by small stores would wait for them.
inline __m128i paddedBlock(const unsigned char* t, unsigned r) {
    std::uint64_t lo, hi = 0x3030303030303030ull;
    if (r >= 8) {
        std::memcpy(&lo, t, 8);
        const unsigned k = r - 8;  // characters past the first eight
        if (k) {
            std::uint64_t last;
            std::memcpy(&last, t + r - 8, 8);
            hi = last >> (8 * (8 - k)) | hi << (8 * k);
        }
    } else {
        lo = paddedWord(t, r);
    }
    return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
}
#endif

// `used` characters as nibbles by the hexadecimal rule, left-aligned, then
// zero bytes up to `count` in all. Digits, the usual text, take the shorter
// road; a digit's value is the same by either rule.
inline void packTextNibbles(std::uint8_t* bytes, const unsigned char* t, int used, int count) {
    int i = 0;
#if defined(__SSE2__)
    __m128i d;
    for (; i + 16 <= used; i += 16) {
        if (digitValues(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i)), d)) PackSixteenNibbles(d, bytes + i / 2);
        else PackSixteenHex(t + i, bytes + i / 2);
    }
    const int done = i / 2;
    if (done < count) {
        // The short last block padded with '0', whose nibble is 0: the zero
        // fill of a short fixed text comes with it. Its eight bytes go whole:
        // the buffer has room past the value, and nothing is yet written there.
        const __m128i x = paddedBlock(t + i, static_cast<unsigned>(used - i));
        if (digitValues(x, d)) {
            PackSixteenNibbles(d, bytes + done);
        } else {
            alignas(16) unsigned char block[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(block), x);
            PackSixteenHex(block, bytes + done);
        }
        if (done + 8 < count) std::memset(bytes + done + 8, 0, static_cast<std::size_t>(count - done - 8));
    }
#else
    const auto pairs = [&](int from, int to) {
        for (int j = from; j < to; j += 2)
            bytes[j / 2] = static_cast<std::uint8_t>(kNibble.v[t[j]] << 4 | kNibble.v[t[j + 1]]);
    };
    for (; i + 8 <= used; i += 8)
        if (!PackEightBcd(t + i, bytes + i / 2, true) && !PackEightHex(t + i, bytes + i / 2)) pairs(i, i + 8);
    if (i + 4 <= used) {
        if (!packFourDigits(t + i, bytes + i / 2) && !PackFourHex(t + i, bytes + i / 2)) pairs(i, i + 4);
        i += 4;
    }
    if (i + 2 <= used) {
        pairs(i, i + 2);
        i += 2;
    }
    if (i < used) bytes[i / 2] = static_cast<std::uint8_t>(kNibble.v[t[i]] << 4);
    const int held = static_cast<int>((static_cast<unsigned>(used) + 1) >> 1);
    if (held < count) std::memset(bytes + held, 0, static_cast<std::size_t>(count - held));
#endif
}

}  // namespace

inline __attribute__((always_inline)) void CIso8583Fields::setText(int n, const IsoFieldPlan& p, const char* text, int len) {
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    const unsigned prefix = p.prefix;
    if (prefix == 0) {
        // Fixed: the text is cut to the field already; its wire size is the field's own.
        const int count = p.fixedBytes;
        Slot& s = use(n, count);
        std::uint8_t* bytes = room(s, static_cast<unsigned>(count));
        s.value = IsoFieldValue{n, bytes, count, count, count, p.bcd ? len : -1};
        s.wireAt = bytes;
        // The bytes last: stores through them may alias anything, so nothing is read after them.
        if (p.bcd) {
            // Digits stand left-aligned; nibbles past the text are 0.
#if defined(__SSE2__)
            if (count <= 8) {
                // Most fixed fields: one block of up to sixteen, its eight bytes
                // stored whole into the room that runs past the value.
                __m128i d;
                const __m128i x = len == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(t))
                                            : paddedBlock(t, static_cast<unsigned>(len));
                if (digitValues(x, d)) {
                    PackSixteenNibbles(d, bytes);
                } else {
                    alignas(16) unsigned char block[16];
                    _mm_store_si128(reinterpret_cast<__m128i*>(block), x);
                    PackSixteenHex(block, bytes);
                }
                return;
            }
#endif
            packTextNibbles(bytes, t, len, count);
        } else {
            // A short text is filled out with blanks, so the field never packs bytes it does not hold.
            CopyFieldBytes(bytes, t, static_cast<std::size_t>(len));
            if (len < count) std::memset(bytes + len, ' ', static_cast<std::size_t>(count - len));
        }
        return;
    }
    const bool bcd = p.bcd;
    const int count = bcd ? static_cast<int>((static_cast<unsigned>(len) + 1) >> 1) : len;
    // What Pack writes for it, or kBadWire where the prefix cannot carry the length.
    const int wire = len > p.lenLimit ? kBadWire : static_cast<int>(prefix) + count;
    Slot& s = use(n, wire);
    // The value goes behind its length prefix, so that the two pack as one copy.
    std::uint8_t* at = room(s, prefix + static_cast<unsigned>(count));
    std::uint8_t* bytes = at + prefix;
    // Variable fields carry the text's length (BCD: digits).
    s.value = IsoFieldValue{n, bytes, len, len, count, bcd ? len : -1};
    s.wireAt = wire == kBadWire ? nullptr : at;
    if (prefix == 1) {
        at[0] = kPairs.bcd[len % 100];
    } else {
        at[0] = static_cast<std::uint8_t>(len / 100 % 10);
        at[1] = kPairs.bcd[len % 100];
    }
    if (bcd) packTextNibbles(bytes, t, len, count);
    else CopyFieldBytes(bytes, t, static_cast<std::size_t>(len));
}

// One walk over the set fields: the first only measures and checks, so a
// failure leaves the caller's buffer untouched; the second writes.
template <bool Write>
int CIso8583Fields::packFields(std::uint8_t* out) const {
    std::size_t w = 0;
    auto put = [&](std::uint8_t b) {
        if (Write) out[w] = b;
        ++w;
    };
    put(static_cast<std::uint8_t>((type_[0] - '0') * 16 + ((type_[1] - '0') & 15)));
    put(static_cast<std::uint8_t>((type_[2] - '0') * 16 + ((type_[3] - '0') & 15)));
    const bool secondary = bitmap_[0] & 0x80;
    const int bitmapBytes = secondary ? 16 : 8;
    if (Write) std::memcpy(out + w, bitmap_, static_cast<std::size_t>(bitmapBytes));
    w += static_cast<std::size_t>(bitmapBytes);
    int refused = 0;  // the result of the first field that cannot be packed
    const auto fail = [&](int result) {
        refused = result;
        return false;
    };
    const bool packed = forEachSetField(bitmap_, [&](int n) {
        const Slot& s = slots_[n];
        if (!has(n) || (!s.value.data && s.value.length > 0)) return fail(kIsoPackMissing);
        const IsoFieldDef& def = *table_->Field(n);
        int bytes = 0;
        switch (def.lenKind) {
            case IsoLenKind::Fixed:
                bytes = def.fixedBytes();
                // A value shorter than its field cannot be packed without reading past it.
                if (s.value.size < bytes) return fail(kIsoPackMissing);
                break;
            case IsoLenKind::LLVar:
                if (s.value.length > 99) return fail(kIsoPackTooLong);
                if (w + 1 > kIsoMaxMessage) return fail(kIsoPackTooLong);
                put(static_cast<std::uint8_t>((s.value.length / 10) << 4 | s.value.length % 10));
                bytes = wireBytes(def, s.value.length);
                break;
            case IsoLenKind::LLLVar:
                if (s.value.length > 999) return fail(kIsoPackTooLong);
                if (w + 2 > kIsoMaxMessage) return fail(kIsoPackTooLong);
                put(static_cast<std::uint8_t>(s.value.length / 100));
                put(static_cast<std::uint8_t>((s.value.length / 10 % 10) << 4 | s.value.length % 10));
                bytes = wireBytes(def, s.value.length);
                break;
            default:
                return fail(kIsoPackUnsupported);
        }
        if (w + static_cast<std::size_t>(bytes) > kIsoMaxMessage) return fail(kIsoPackTooLong);
        if (Write && bytes > 0) std::memcpy(out + w, s.value.data, static_cast<std::size_t>(bytes));
        w += static_cast<std::size_t>(bytes);
        return true;
    });
    if (!packed) return refused;
    return static_cast<int>(w);
}

// The write of a message every set field of which packs: no checks left to
// make. Fields whose wire bytes already stand one after another are copied as
// one run.
void CIso8583Fields::packSound(std::uint8_t* out) const {
    std::uint8_t* w = packHead(out, type_, bitmap_);
    const std::uint8_t* run = nullptr;
    std::size_t runBytes = 0;
    // A sound message's present slots are its set bits, bit 1 aside.
    forEachIn(have_, [&](int n) {
        const Slot& s = slots_[n];
        if (s.wireAt) {
            if (run + runBytes == s.wireAt) {
                runBytes += static_cast<std::size_t>(s.wire);
            } else {
                if (runBytes) std::memcpy(w, run, runBytes);
                w += runBytes;
                run = s.wireAt;
                runBytes = static_cast<std::size_t>(s.wire);
            }
            return;
        }
        if (runBytes) std::memcpy(w, run, runBytes);
        w += runBytes;
        run = nullptr;
        runBytes = 0;
        const unsigned prefix = table_->Plan(n).prefix;
        w = putPrefix(w, prefix, s.value.length);
        const int bytes = s.wire - static_cast<int>(prefix);
        CopyFieldBytes(w, s.value.data, static_cast<std::size_t>(bytes));
        w += bytes;
    });
    if (runBytes) std::memcpy(w, run, runBytes);
}

// A sound message whose arena and splices are its body: a copy a run.
void CIso8583Fields::packOrdered(std::uint8_t* out) const {
    std::uint8_t* w = packHead(out, type_, bitmap_);
    const std::uint8_t* arena = arena_.get();
    std::size_t from = 0;
    for (int i = 0; i < spliceCount_; ++i) {
        const Splice& sp = splices_[i];
        CopyFieldBytes(w, arena + from, sp.at - from);
        w += sp.at - from;
        CopyFieldBytes(w, sp.data, sp.bytes);
        w += sp.bytes;
        from = sp.at;
    }
    std::memcpy(w, arena + from, arenaUsed_ - from);
}

int CIso8583Fields::Pack(bool withMac, std::uint8_t* out, std::size_t cap) {
    if (!table_) return kIsoPackMissing;
    if (withMac) setBit(64);
    if (!type_[0] || !type_[1] || !type_[2] || !type_[3]) return kIsoPackMissing;
    // Sound: every set bit but bit 1 has its slot (bit 64 may stand without
    // its field, for the MAC asked for above) and every slot packs.
    const bool sound = badCount_ == 0 && !partial_ && (!(bitmap_[7] & 1) || has(64));
    const int soundSize = 2 + (bitmap_[0] & 0x80 ? 16 : 8) + wireTotal_;
    if (sound && soundSize <= static_cast<int>(kIsoMaxMessage)) {
        if (!out || static_cast<std::size_t>(soundSize) > cap) return kIsoPackTooLong;
        if (ordered_) packOrdered(out);
        else packSound(out);
        return soundSize;
    }
    // Something is refused: the measuring walk finds which field, as the result tells.
    const int size = packFields<false>(nullptr);
    if (size <= 0) return size;
    if (!out || static_cast<std::size_t>(size) > cap) return kIsoPackTooLong;
    return packFields<true>(out);
}

bool CIso8583Fields::Unpack(const std::uint8_t* in, std::size_t len, std::size_t offset) {
    Clear();
    ordered_ = false;  // the fields stand in the received copy
    partial_ = true;  // until every bit read has its field
    if (!table_ || !in || offset >= len) return false;
    const std::size_t size = len - offset;
    if (receivedCap_ < size) {
        // Copied before the old storage goes: the input may be a reply read from it.
        const std::size_t cap = size < kIsoMaxMessage ? kIsoMaxMessage : size;
        std::unique_ptr<std::uint8_t[]> fresh(new std::uint8_t[cap + kSlack]);
        std::memcpy(fresh.get(), in + offset, size);
        received_ = std::move(fresh);
        receivedCap_ = cap;
    } else {
        std::memmove(received_.get(), in + offset, size);
    }
    const std::uint8_t* c = received_.get();
    const std::uint8_t* const end = c + size;
    if (size < 2) return false;
    type_[0] = NibbleToHexChar(c[0] >> 4);
    type_[1] = NibbleToHexChar(c[0] & 15);
    type_[2] = NibbleToHexChar(c[1] >> 4);
    type_[3] = NibbleToHexChar(c[1] & 15);
    c += 2;
    if (c == end) return false;
    const std::size_t bitmapBytes = c[0] & 0x80 ? 16 : 8;
    if (static_cast<std::size_t>(end - c) < bitmapBytes) return false;
    std::memcpy(bitmap_, c, bitmapBytes);
    c += bitmapBytes;
    const std::uint8_t* const fieldsAt = c;
    const IsoFieldPlan* plans = &table_->Plan(0);
    int failed = 0;  // the field that ran past the input or carried non-BCD digits
    const std::uint8_t* failedAt = nullptr;
    const std::uint64_t set[2] = {lowFirst(bitmap_) & ~1ull, lowFirst(bitmap_ + 8)};
    for (int k = 0; k < 2 && !failed; ++k)
        for (std::uint64_t w = set[k]; w; w &= w - 1) {
            const int n = 64 * k + __builtin_ctzll(w) + 1;
            const IsoFieldPlan& p = plans[n];
            const std::uint8_t* prefixAt = c;
            int length = p.fixedBytes;  // what the prefix carries (BCD: digits), so the value packs again as it came
            int bytes = length;
            if (p.prefix != 0) {
                // Not kNotBcd as the mark: an LLL prefix carries 255 too.
                if (p.prefix == 1 && c < end && kBcd.v[c[0]] != kNotBcd) {
                    length = kBcd.v[c[0]];
                    c += 1;
                } else if (p.prefix == 2 && end - c >= 2 && (c[0] & 15) <= 9 && kBcd.v[c[1]] != kNotBcd) {
                    length = (c[0] & 15) * 100 + kBcd.v[c[1]];
                    c += 2;
                } else {
                    failed = n, failedAt = prefixAt;
                    break;
                }
                bytes = p.bcd ? (length + 1) >> 1 : length;
            }
            if (static_cast<std::size_t>(end - c) < static_cast<std::size_t>(bytes)) {
                failed = n, failedAt = prefixAt;  // the field runs past the input
                break;
            }
            Slot& s = slots_[n];
            s.value = IsoFieldValue{n, c, length, bytes, bytes, -1};
            s.wire = static_cast<int>(c + bytes - prefixAt);
            s.wireAt = prefixAt;
            c += bytes;
        }
    if (failed) {
        // The fields read before the failing one stay, as read.
        const auto m = static_cast<unsigned>(failed - 1);
        have_[0] = m >= 64 ? set[0] : set[0] & ((1ull << m) - 1);
        have_[1] = m >= 64 ? set[1] & ((1ull << (m - 64)) - 1) : 0;
        wireTotal_ = static_cast<int>(failedAt - fieldsAt);
        return false;
    }
    have_[0] = set[0];
    have_[1] = set[1];
    wireTotal_ = static_cast<int>(c - fieldsAt);
    partial_ = false;
    return true;
}

std::optional<std::string> CIso8583Fields::GetFieldText(int n) const {
    std::string text;
    if (!GetFieldText(n, text)) return std::nullopt;
    return text;
}

// How a field reads back, where it has a value: `chars` characters copied,
// or made from its digits or nibbles.
struct CIso8583Fields::TextForm {
    enum Kind { Copy, Digits, Nibbles } kind = Copy;
    bool value = false;
    bool slack = false;  // `data` may be read past its end in blocks of eight
    int chars = 0;
    const std::uint8_t* data = nullptr;
    void write(char* o) const {
        switch (kind) {
            case Copy:
                CopyFieldBytes(reinterpret_cast<std::uint8_t*>(o), data, static_cast<std::size_t>(chars));
                break;
            case Digits:
                digitChars(o, data, chars);
                break;
            case Nibbles:
                nibbleChars(o, data, chars);
                break;
        }
    }
#if defined(__SSE2__)
    // The digits or nibbles in whole blocks of sixteen: `o` takes up to 15
    // characters past `chars`, and the blocks read up to 7 bytes past the value.
    void writeBlocks(char* o) const {
        if (kind == Digits)
            for (int i = 0; i < chars; i += 16) UnpackEightBcd(data + i / 2, o + i);
        else
            for (int i = 0; i < chars; i += 16) UnpackEightHex(data + i / 2, o + i);
    }
#endif
};

inline __attribute__((always_inline)) CIso8583Fields::TextForm CIso8583Fields::textForm(int n) const {
    TextForm f;
    if (!table_ || n < 2 || n > 128 || !has(n)) return f;
    const Slot& s = slots_[n];
    const IsoFieldValue* v = &s.value;
    if (v->held <= 0 || !v->data) return f;
    f.data = v->data;
    f.slack = s.wireAt != nullptr;
    const IsoFieldPlan& p = table_->Plan(n);
    if (v->digits >= 0) {
        // Set from digits: read back those digits, never the size, which counts
        // digits while the bytes hold half as many.
        if (v->digits == 0 || (v->digits + 1) / 2 > v->held) return f;
        f.kind = p.content == IsoContent::Digits ? TextForm::Digits : TextForm::Nibbles;
        f.chars = v->digits;
        f.value = true;
        return f;
    }
    const int bytes = v->size < v->held ? v->size : v->held;
    if (bytes <= 0) return f;
    switch (p.content) {
        case IsoContent::Text:
            f.chars = bytes;
            break;
        case IsoContent::Digits:
            f.kind = TextForm::Digits;
            f.chars = 2 * bytes < p.maxLength ? 2 * bytes : p.maxLength;
            break;
        case IsoContent::Hex:
            f.kind = TextForm::Nibbles;
            f.chars = 2 * bytes;
            break;
        default:
            return f;
    }
    f.value = true;
    return f;
}

bool CIso8583Fields::GetFieldText(int n, std::string& out) const {
    const TextForm f = textForm(n);
    if (!f.value) {
        out.clear();
        return false;
    }
    const auto chars = static_cast<std::size_t>(f.chars);
    const char* from = reinterpret_cast<const char*>(f.data);
#if defined(__SSE2__)
    // Short digits and nibbles are made in blocks on the stack, then copied.
    constexpr int kBlockChars = 256;
    alignas(16) char made[kBlockChars + 16];
    if (f.kind != TextForm::Copy) {
        if (!f.slack || f.chars > kBlockChars) {
            textInto(out, f.chars, [&](char* o) { f.write(o); });
            return true;
        }
        f.writeBlocks(made);
        from = made;
    }
#else
    if (f.kind != TextForm::Copy) {
        textInto(out, f.chars, [&](char* o) { f.write(o); });
        return true;
    }
#endif
    // A reused string mostly shrinks or keeps its size: that stays inline;
    // growing is one call into the library, which copies the text itself.
    if (chars > out.size()) {
        // What it holds is written over, the rest appended (the library's
        // plainest road).
        const std::size_t had = out.size();
        CopyFieldBytes(reinterpret_cast<std::uint8_t*>(&out[0]), reinterpret_cast<const std::uint8_t*>(from), had);
        out.append(from + had, chars - had);
    } else {
        out.erase(chars);
        CopyFieldBytes(reinterpret_cast<std::uint8_t*>(&out[0]), reinterpret_cast<const std::uint8_t*>(from), chars);
    }
    return true;
}

std::string_view CIso8583Fields::FieldText(int n) const {
    const TextForm f = textForm(n);
    if (f.chars <= 0) return {};
    if (f.kind == TextForm::Copy) return {reinterpret_cast<const char*>(f.data), static_cast<std::size_t>(f.chars)};
    const auto chars = static_cast<std::size_t>(f.chars);
    // Room for a last whole block past the text.
    if (text_.size() < chars + 16) text_.resize(chars + 16 < 256 ? 256 : chars + 16);
#if defined(__SSE2__)
    if (f.slack) {
        f.writeBlocks(text_.data());
        return {text_.data(), chars};
    }
#endif
    f.write(text_.data());
    return {text_.data(), chars};
}

}  // namespace codec
