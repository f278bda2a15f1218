/*
 * Converts between hex text and bytes; both directions check their arguments and the room before
 * writing, so a false return leaves the output untouched.
 */
#include "hostlink/hex_checked.h"

#include <cstring>

#include "codec/conversions.h"

namespace brisko {

bool HexTextToBytesChecked(const char* hex, std::uint8_t* out, std::size_t cap, std::size_t* count) {
    if (!hex || !out) return false;
    const std::size_t len = std::strlen(hex);
    if (len < 2) return false;
    // The odd last character is checked too, though it yields no byte: "ABC" gives the single byte
    // 0xAB, while "ABG" is refused.
    for (std::size_t i = 0; i < len; ++i) {
        const char c = hex[i];
        const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit) return false;
    }
    const std::size_t n = len / 2;
    if (n > cap) return false;
    for (std::size_t i = 0; i < n; ++i) out[i] = codec::HexPairToByte(hex + 2 * i);
    if (count) *count = n;
    return true;
}

bool BytesToHexUpper(const std::uint8_t* bytes, std::size_t count, char* out, std::size_t cap) {
    // Null bytes pass only with a zero count, giving an empty text; 16 bytes need a cap of 33.
    if (!out || (!bytes && count) || cap < 2 * count + 1) return false;
    static const char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    out[2 * count] = '\0';
    return true;
}

}  // namespace brisko
