#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace crypto {

// Longest UTF-8 form of a text XxteaEncryptHex takes: 639 words with the
// length word, the most HexEncode writes.
inline constexpr std::size_t kXxteaMaxTextBytes = 2552;
// Longer hexadecimal texts are handed back unchanged by XxteaDecryptHex.
inline constexpr std::size_t kXxteaMaxHexChars = 10000;

// XXTEA (corrected Block TEA) of a GBK text under a GBK key, both taken as
// UTF-8, the text packed with its byte count; upper-case hexadecimal of all
// words. nullopt when either argument is null or the text is too long; the
// text itself when the text or the key is empty.
std::optional<std::string> XxteaEncryptHex(const char* text, const char* key);

// The reverse: the decrypted UTF-8 text as GBK. The key's bytes are used as
// they are (no code-page conversion), so only ASCII keys make the pair
// symmetric, as the stored values expect. nullopt when either argument is
// null or the length word is out of range (wrong key or damaged text); the
// hexadecimal argument itself when it or the key is empty or when it is longer
// than kXxteaMaxHexChars.
std::optional<std::string> XxteaDecryptHex(const char* hex, const char* key);

}  // namespace crypto
