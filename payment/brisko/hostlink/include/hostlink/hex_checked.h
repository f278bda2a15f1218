#pragma once
// Hexadecimal text and bytes, checked: nothing is written unless the whole text is hex.

#include <cstddef>
#include <cstdint>

namespace brisko {

// Two characters a byte, either case; an odd last character is ignored. False,
// with nothing written, for a null or one-character text, a character that is
// not a hex digit, or more bytes than cap.
bool HexTextToBytesChecked(const char* hex, std::uint8_t* out, std::size_t cap, std::size_t* count = nullptr);

// Upper-case text, two characters a byte, and a NUL; false when out (cap bytes)
// cannot hold it.
bool BytesToHexUpper(const std::uint8_t* bytes, std::size_t count, char* out, std::size_t cap);

}  // namespace brisko
