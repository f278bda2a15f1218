#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crypto {

// Longest input of HexEncode; its output then still fits the 5,120-character
// buffers the callers keep for hexadecimal texts.
inline constexpr std::size_t kHexEncodeMaxBytes = 2559;

// Upper-case hexadecimal of `length` bytes; nullopt for null input or more
// than kHexEncodeMaxBytes bytes.
std::optional<std::string> HexEncode(const std::uint8_t* bytes, std::size_t length);

// One byte per pair of characters, both letter cases accepted. A character that
// is no hexadecimal digit counts 255, so a lone last character c gives the byte
// (value(c) * 16 + 255) mod 256.
std::vector<std::uint8_t> HexDecode(std::string_view text);

// Upper-case characters of `length` bytes into `output` (2 * length bytes),
// followed by a terminating zero (BytesToHex) or not (BytesToHexRaw).
void BytesToHex(const std::uint8_t* bytes, std::size_t length, char* output);
void BytesToHexRaw(const std::uint8_t* bytes, std::size_t length, char* output);

// The DES operations' reading of hexadecimal text: one byte per two characters
// of `chars` characters taken from `text` (missing characters read as zero
// characters); an odd last character gives a byte whose low nibble is 0.
// Upper case is expected; other characters give the bytes the arithmetic
// gives (a pair of zero characters is the byte D0, which callers rely on when
// they pad a last block with zero characters).
void HexToBytes(std::string_view text, std::size_t chars, std::uint8_t* output);

}  // namespace crypto
