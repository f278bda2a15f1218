/*
 * Provides the simulator's hexadecimal, DES, MAC and MD5 helpers, and on top of them the text
 * envelope: a fixed prefix followed by the hexadecimal of zero-padded, two-key triple-DES blocks.
 * Malformed input to the optional-returning functions gives nullopt, while openEnvelope gives a
 * reason in words. Nothing is shared between calls; key schedules are built afresh each time.
 */
#include "sim/frontend_cipher.h"

#include <openssl/evp.h>

#include <cstring>

// OpenSSL 3 marks the DES_* block interface deprecated; it is the only one
// that offers single DES without loading the legacy provider.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/des.h>

namespace sim::cipher {
namespace {

constexpr std::string_view kEnvelopePrefix = "1111";

// Copies exactly 8 bytes without looking at the size, so callers must check the key length first.
// The unchecked setter accepts keys whatever their parity bits.
DES_key_schedule schedule(std::string_view key8) {
    DES_cblock k;
    std::memcpy(k, key8.data(), 8);
    DES_key_schedule ks;
    DES_set_key_unchecked(&k, &ks);
    return ks;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string toHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Reading the bytes as unsigned keeps those from 0x80 up from turning into negative table
    // indexes.
    for (unsigned char b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

// Empty text is valid and gives an empty string; nullopt means an odd length or a character that
// is not a digit.
std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]);
        const int lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return out;
}

// Each block is handled on its own and nothing is padded here: the caller must bring whole 8-byte
// blocks, and empty data gives an empty result.
std::optional<std::string> desEcb(std::string_view key8, std::string_view data, bool encrypt) {
    if (key8.size() != 8 || data.size() % 8 != 0) return std::nullopt;
    DES_key_schedule ks = schedule(key8);
    std::string out(data.size(), '\0');
    for (std::size_t i = 0; i < data.size(); i += 8) {
        DES_cblock in, res;
        std::memcpy(in, data.data() + i, 8);
        DES_ecb_encrypt(&in, &res, &ks, encrypt ? DES_ENCRYPT : DES_DECRYPT);
        std::memcpy(&out[i], res, 8);
    }
    return out;
}

std::optional<std::string> tripleDesEcb(std::string_view key, std::string_view data, bool encrypt) {
    if ((key.size() != 16 && key.size() != 24) || data.size() % 8 != 0) return std::nullopt;
    DES_key_schedule k1 = schedule(key.substr(0, 8));
    DES_key_schedule k2 = schedule(key.substr(8, 8));
    // A 16-byte key uses its first half again as the third key, the usual two-key form.
    DES_key_schedule k3 = key.size() == 24 ? schedule(key.substr(16, 8)) : k1;
    std::string out(data.size(), '\0');
    for (std::size_t i = 0; i < data.size(); i += 8) {
        DES_cblock in, res;
        std::memcpy(in, data.data() + i, 8);
        DES_ecb3_encrypt(&in, &res, &k1, &k2, &k3, encrypt ? DES_ENCRYPT : DES_DECRYPT);
        std::memcpy(&out[i], res, 8);
    }
    return out;
}

// CBC-MAC with single DES: each block is XORed into the previous result and enciphered, starting
// from zeros, and the last result is the whole 8-byte MAC.
std::optional<std::string> desMac(std::string_view key8, std::string_view data) {
    if (key8.size() != 8) return std::nullopt;
    DES_key_schedule ks = schedule(key8);
    std::string padded(data);
    // Rounds up to whole blocks with zeros: 5 bytes become 8, and 16 stay 16. Empty data stays
    // empty here, so the next line gives it one zero block.
    padded.resize((padded.size() + 7) / 8 * 8, '\0');
    if (padded.empty()) padded.assign(8, '\0');
    DES_cblock chain = {0};
    for (std::size_t i = 0; i < padded.size(); i += 8) {
        for (int j = 0; j < 8; ++j) chain[j] ^= static_cast<unsigned char>(padded[i + j]);
        DES_cblock res;
        DES_ecb_encrypt(&chain, &res, &ks, DES_ENCRYPT);
        std::memcpy(chain, res, 8);
    }
    return std::string(reinterpret_cast<const char*>(chain), 8);
}

std::string md5Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), digest, &len, EVP_md5(), nullptr);
    return toHex(std::string_view(reinterpret_cast<const char*>(digest), len));
}

std::optional<std::string> sealEnvelope(std::string_view text, std::string_view keyHex) {
    const auto key = fromHex(keyHex);
    if (!key || key->size() != 16) return std::nullopt;
    std::string padded(text);
    // Text of 5 bytes is filled to 8 and leaves as 4 + 16 = 20 characters. Empty text yields the
    // prefix alone, which openEnvelope reports as empty.
    padded.resize((padded.size() + 7) / 8 * 8, '\0');
    const auto sealed = tripleDesEcb(*key, padded, true);
    if (!sealed) return std::nullopt;
    return std::string(kEnvelopePrefix) + toHex(*sealed);
}

bool looksEnveloped(std::string_view body) {
    // substr shortens itself to the body's length, so a body shorter than the prefix simply
    // compares unequal.
    return body.substr(0, kEnvelopePrefix.size()) == kEnvelopePrefix;
}

// Undoes sealEnvelope. The checks run from the outside in and each failure returns at once with
// its own error; ok is set only after deciphering.
OpenedEnvelope openEnvelope(std::string_view body, std::string_view keyHex) {
    OpenedEnvelope r;
    if (!looksEnveloped(body)) {
        r.error = "envelope does not begin with 1111";
        return r;
    }
    const auto key = fromHex(keyHex);
    if (!key || key->size() != 16) {
        r.error = "envelope key is not 32 hexadecimal digits";
        return r;
    }
    const std::string_view hex = body.substr(kEnvelopePrefix.size());
    if (hex.empty()) {
        r.error = "envelope is empty";
        return r;
    }
    // Tested ahead of fromHex, which answers nullopt for an odd length and for a bad digit alike;
    // the order keeps the two messages apart.
    if (hex.size() % 2 != 0) {
        r.error = "envelope has an odd number of hexadecimal digits";
        return r;
    }
    const auto bytes = fromHex(hex);
    if (!bytes) {
        r.error = "envelope holds a character that is not a hexadecimal digit";
        return r;
    }
    if (bytes->size() % 8 != 0) {
        r.error = "envelope is not a whole number of 8-byte blocks";
        return r;
    }
    auto plain = tripleDesEcb(*key, *bytes, false);
    if (!plain) {
        r.error = "envelope could not be decrypted";
        return r;
    }
    // Cuts the zero fill at the first zero byte, so text that itself holds one ends there. Text
    // that filled its blocks exactly has no zero and is kept whole. A wrong key is not noticed
    // here: it gives unreadable text with ok set.
    const auto zero = plain->find('\0');
    if (zero != std::string::npos) plain->resize(zero);
    r.ok = true;
    r.text = std::move(*plain);
    return r;
}

}  // namespace sim::cipher

#pragma GCC diagnostic pop
