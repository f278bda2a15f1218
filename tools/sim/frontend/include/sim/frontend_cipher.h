#pragma once

#include <optional>
#include <string>
#include <string_view>

// The simulator's own ciphers, on OpenSSL, so that tests compare the product's
// routines with an independent implementation. Keys and data are raw bytes;
// hexadecimal text is upper case.
namespace sim::cipher {

// Upper-case hexadecimal, two digits per byte.
std::string toHex(std::string_view bytes);
// Both cases accepted; nullopt for an odd length or a non-hexadecimal digit.
std::optional<std::string> fromHex(std::string_view hex);

// Single DES, ECB, on whole 8-byte blocks (nullopt otherwise or for a key that
// is not 8 bytes).
std::optional<std::string> desEcb(std::string_view key8, std::string_view data, bool encrypt);
// Two-key (16-byte key) or three-key (24-byte key) triple DES, ECB, whole blocks.
std::optional<std::string> tripleDesEcb(std::string_view key, std::string_view data, bool encrypt);
// ANSI X9.9 MAC: single DES in CBC mode from a zero vector over the data
// zero-padded to whole blocks; the last block (8 bytes).
std::optional<std::string> desMac(std::string_view key8, std::string_view data);
// The 32 upper-case hexadecimal digits of the MD5 digest.
std::string md5Hex(std::string_view data);

// The "1111" envelope: "1111" and the hexadecimal triple-DES ECB encryption of
// the text zero-padded to whole blocks. keyHex holds 32 hexadecimal digits.
std::optional<std::string> sealEnvelope(std::string_view text, std::string_view keyHex);

struct OpenedEnvelope {
    bool ok = false;
    std::string text;   // the opened text up to its first zero byte
    std::string error;  // why it could not be opened
};
// True when the body claims to be an envelope (starts with "1111").
bool looksEnveloped(std::string_view body);
OpenedEnvelope openEnvelope(std::string_view body, std::string_view keyHex);

}  // namespace sim::cipher
