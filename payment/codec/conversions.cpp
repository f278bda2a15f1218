/*
 * Converts between text, hex, BCD and numbers in buffers the caller owns, and trims texts in
 * place. The public functions check their pointers and mostly lean on a few local helpers: one
 * digit writer, one hex digit reader and one trimming routine that takes the set of characters to
 * drop. Bad input shows up as a zero count, a default value or a shortened result, never as an
 * exception. Several writers add no terminator, so the caller must know the width.
 */
#include "codec/conversions.h"

#include <cstring>

namespace codec {
namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Fills from the right, so 42 in width 4 gives "0042" and 12345 keeps only its low digits, "2345".
// No terminator is written.
template <typename U>
void unsignedToDigits(U value, char* out, int width) {
    if (!out) return;
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// A fixed set, so the current locale does not change what is trimmed.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isBlankOrNul(char c) {
    return c == ' ' || c == '\0';
}
bool isFill(char c) {
    return c == '\0' || static_cast<unsigned char>(c) == 0xFF;
}

// Moves [start, end] to the front and terminates; an empty range gives "".
char* keepRange(char* text, std::size_t start, std::ptrdiff_t end) {
    if (end < static_cast<std::ptrdiff_t>(start)) {
        text[0] = '\0';
        return text;
    }
    const std::size_t n = static_cast<std::size_t>(end) - start + 1;
    // The two ranges can overlap, which memcpy does not allow.
    std::memmove(text, text + start, n);
    text[n] = '\0';
    return text;
}

template <typename Pred>
char* trimBoth(char* text, Pred drop) {
    if (!text) return nullptr;
    const std::size_t len = std::strlen(text);
    std::size_t start = 0;
    while (start < len && drop(text[start])) ++start;
    std::ptrdiff_t end = static_cast<std::ptrdiff_t>(len) - 1;
    while (end >= static_cast<std::ptrdiff_t>(start) && drop(text[end])) --end;
    return keepRange(text, start, end);
}

}  // namespace

int CStringToGbk(const WideString* text, char* out, int cap) {
    if (!text || !out || cap <= 0) return 0;
    // Compares UTF-16 units with a byte capacity, so it is only an early refusal that leaves out
    // untouched; WideToGbk still checks the real GBK length, which can be larger.
    if (text->size() >= static_cast<std::size_t>(cap)) return 0;
    return WideToGbk(text->c_str(), out, cap);
}

int HexTextToBytes(const char* text, int len, std::uint8_t* out, int cap) {
    if (!text || !out || len < 2 || cap < 1) return 0;
    // An odd last character is ignored, and cap limits the bytes written.
    const int want = len / 2 < cap ? len / 2 : cap;
    int done = 0;
    for (; done < want; ++done) {
        const char hi = text[2 * done];
        const char lo = text[2 * done + 1];
        if (!isHex(hi)) break;
        out[done] = static_cast<std::uint8_t>(hexValue(hi) << 4);
        // A blank low digit counts as 0, so "4 " gives 0x40, while a blank high digit ends the
        // conversion.
        if (isHex(lo)) {
            out[done] = static_cast<std::uint8_t>(out[done] | hexValue(lo));
        } else if (lo != ' ') {
            break;  // the high nibble stays in the buffer, the byte is not counted
        }
    }
    return done;
}

// Blanks are skipped, so "1 2F" gives 0x12F, or 303. Beyond eight digits the highest ones are
// shifted out. A result of -1 can mean a bad character or the text "FFFFFFFF".
std::int32_t HexTextToInt(const char* text, int len) {
    if (!text) return -1;
    std::uint32_t v = 0;
    for (int i = 0; i < len; ++i) {
        const char c = text[i];
        if (c == ' ') continue;
        const int d = hexValue(c);
        if (d < 0) return -1;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(v);
}

// Stops at the first character that is neither digit nor blank and keeps what it has: "12 3x9"
// gives 123.
int DigitsToIntSkipSpaces(const char* text, int len) {
    if (!text) return 0;
    std::uint32_t v = 0;  // wraps like the 32-bit original instead of overflowing
    for (int i = 0; i < len; ++i) {
        const char c = text[i];
        if (c == ' ') continue;
        if (c < '0' || c > '9') break;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return static_cast<int>(v);
}

void UIntToDigits(std::uint32_t value, char* out, int width) {
    unsignedToDigits(value, out, width);
}

void IntToDigits(std::int32_t value, char* out, int width) {
    // Clamped before the cast, which would otherwise turn -1 into 4294967295.
    unsignedToDigits(static_cast<std::uint32_t>(value < 0 ? 0 : value), out, width);
}

void Int64ToDigits(std::int64_t value, char* out, int width) {
    unsignedToDigits(static_cast<std::uint64_t>(value < 0 ? 0 : value), out, width);
}

int BytesToHexLower(const std::uint8_t* bytes, int count, char* out, int cap) {
    if (!bytes || !out || cap < 2 || count < 1) return 0;
    static const char digits[] = "0123456789abcdef";
    // Rounds down to whole pairs: cap 5 allows 4 characters. With an even cap that is filled, the
    // terminator lands at out[cap], so the buffer needs cap + 1 bytes.
    const int even = cap & ~1;
    const int chars = 2 * count < even ? 2 * count : even;
    for (int i = 0; i < chars / 2; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    out[chars] = '\0';
    return chars;
}

bool CompareWideWithText(const WideString* wide, const char* text, int len) {
    if (!wide || !text || len == 0) return false;
    if (len < 0 || static_cast<std::size_t>(len) != wide->size()) return false;
    for (int i = 0; i < len; ++i) {
        // The byte counts as signed, so only characters below 0x80 can match.
        if (static_cast<int>((*wide)[i]) != static_cast<int>(static_cast<signed char>(text[i]))) return false;
    }
    return true;
}

// An empty range compares as unequal, unlike AllCharsEqual, which accepts one.
bool EqualBytes(const void* a, const void* b, int len) {
    if (!a || !b || len <= 0) return false;
    return std::memcmp(a, b, static_cast<std::size_t>(len)) == 0;
}

// Writes 12 digits, two per byte from the last byte back: 123456 gives 00 00 00 12 34 56. A 32-bit
// amount has at most ten digits, so the first byte stays 0.
void AmountToBcd6(std::uint32_t amount, std::uint8_t* out) {
    if (!out) return;
    for (int i = 5; i >= 0; --i) {
        const unsigned lo = amount % 10;
        amount /= 10;
        const unsigned hi = amount % 10;
        amount /= 10;
        out[i] = static_cast<std::uint8_t>((hi << 4) | lo);
    }
}

// Unlike hexValue, an unknown character gives 0 and no error, so callers cannot tell it from '0'.
int HexDigitValue(char c) {
    if (c == '=') return 13;  // the track separator stands for nibble D
    const int v = hexValue(c);
    return v < 0 ? 0 : v;
}

// "=1" gives 0xD1 and "G5" gives 0x05.
std::uint8_t HexPairToByte(const char* pair) {
    if (!pair) return 93;
    return static_cast<std::uint8_t>(((HexDigitValue(pair[0]) & 15) << 4) | (HexDigitValue(pair[1]) & 15));
}

char* TrimSpaces(char* text) {
    return trimBoth(text, isSpace);
}
char* TrimBlanks(char* text) {
    return trimBoth(text, isBlankOrNul);
}

// The front skips at most fieldLen bytes, while the end is found with strlen, so the text must be
// terminated even when fieldLen is given. The bytes FF FF '1' '2' FF with fieldLen 5 become "12".
char* TrimFillBytes(char* text, int fieldLen) {
    if (!text) return nullptr;
    const std::size_t n = fieldLen > 0 ? static_cast<std::size_t>(fieldLen) : 0;
    std::size_t start = 0;
    while (start < n && isFill(text[start])) ++start;
    const std::size_t len = std::strlen(text);
    std::ptrdiff_t end = static_cast<std::ptrdiff_t>(len) - 1;
    while (end >= static_cast<std::ptrdiff_t>(start) && isFill(text[end])) --end;
    return keepRange(text, start, end);
}

bool AllCharsEqual(const char* text, char c, int count) {
    // Tested before the pointer, so a null text with nothing to compare is still true.
    if (count <= 0) return true;
    if (!text) return false;
    for (int i = 0; i < count; ++i)
        if (text[i] != c) return false;
    return true;
}

// Nibbles above 9 become the characters ':' to '?', so 0x1D gives "1=", the separator that
// HexDigitValue reads back as 13. Needs 2 * count characters and adds no terminator.
void BcdToDigits(const std::uint8_t* bytes, int count, char* out) {
    if (!bytes || !out) return;
    for (int i = 0; i < count; ++i) {
        out[2 * i] = static_cast<char>(0x30 + (bytes[i] >> 4));
        out[2 * i + 1] = static_cast<char>(0x30 + (bytes[i] & 15));
    }
}

void UnescapeNewlines(char* dst, int dstSize, const char* src, int srcLen) {
    if (!dst || dstSize <= 0) return;
    // Clearing the whole buffer supplies the terminator, as the loop leaves the last byte alone.
    // It also means src must not overlap dst.
    std::memset(dst, 0, static_cast<std::size_t>(dstSize));
    if (!src) return;
    int w = 0;
    for (int i = 0; i < srcLen && w < dstSize - 1; ++i) {
        // Only a backslash followed by 'n' is merged into one character; any other backslash,
        // including one at the very end, is copied as it is. NUL characters in the source are
        // dropped.
        if (src[i] == '\\' && i + 1 < srcLen && src[i + 1] == 'n') {
            dst[w++] = '\n';
            ++i;
        } else if (src[i] != '\0') {
            dst[w++] = src[i];
        }
    }
}

char* TrimRight(char* text) {
    if (!text) return nullptr;
    std::size_t len = std::strlen(text);
    while (len > 0 && text[len - 1] == ' ') --len;
    text[len] = '\0';
    return text;
}

char* TrimLeft(char* text) {
    if (!text) return nullptr;
    std::size_t start = 0;
    while (text[start] == ' ') ++start;
    // The extra byte moves the terminator along with the text.
    if (start) std::memmove(text, text + start, std::strlen(text + start) + 1);
    return text;
}

char* TrimBlanksBoth(char* text) {
    // Trimming the right end first leaves less text for TrimLeft to move.
    return TrimLeft(TrimRight(text));
}

}  // namespace codec
