#include "crypto/hex.h"

namespace crypto {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 255;
}

}  // namespace

std::optional<std::string> HexEncode(const std::uint8_t* bytes, std::size_t length) {
    if (!bytes || length > kHexEncodeMaxBytes) return std::nullopt;
    std::string out(length * 2, '\0');
    BytesToHexRaw(bytes, length, out.data());
    return out;
}

std::vector<std::uint8_t> HexDecode(std::string_view text) {
    std::vector<std::uint8_t> out((text.size() + 1) / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int hi = HexValue(text[2 * i]);
        const int lo = 2 * i + 1 < text.size() ? HexValue(text[2 * i + 1]) : 255;
        out[i] = static_cast<std::uint8_t>((hi * 16 + lo) & 0xFF);
    }
    return out;
}

void BytesToHexRaw(const std::uint8_t* bytes, std::size_t length, char* output) {
    for (std::size_t i = 0; i < length; ++i) {
        output[2 * i] = kDigits[bytes[i] >> 4];
        output[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
}

void BytesToHex(const std::uint8_t* bytes, std::size_t length, char* output) {
    BytesToHexRaw(bytes, length, output);
    output[2 * length] = '\0';
}

void HexToBytes(std::string_view text, std::size_t chars, std::uint8_t* output) {
    auto at = [&](std::size_t i) -> int { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
    // The callers' arithmetic, kept as it is: digits and upper-case letters give
    // their values; anything else gives what the sums give.
    for (std::size_t i = 0; i < chars; i += 2) {
        const int c1 = at(i);
        int b = (c1 >= 'A' ? c1 - 7 : c1) << 4;
        if (i + 1 < chars) {
            const int c2 = at(i + 1);
            b |= c2 >= 'A' ? c2 - 0x37 : c2 - 0x30;
        }
        output[i / 2] = static_cast<std::uint8_t>(b & 0xFF);
    }
}

}  // namespace crypto
