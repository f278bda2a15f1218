/*
 * Wraps OpenSSL's DES and MD5 in small functions that take and give plain bytes or upper-case hex,
 * and adds hex conversion and seeded random data for the tests.
 */
#pragma once
// OpenSSL as an independent implementation to compare against (tests only).

#include <openssl/des.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypto/hex.h"

namespace ref {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
inline void Des(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* key, bool encrypt) {
    DES_cblock k;
    std::memcpy(k, key, 8);
    DES_key_schedule ks;
    // Sets the key without parity or weak-key checks, so random bytes will do as a key.
    DES_set_key_unchecked(&k, &ks);
    DES_cblock i, o;
    std::memcpy(i, in, 8);
    DES_ecb_encrypt(&i, &o, &ks, encrypt ? DES_ENCRYPT : DES_DECRYPT);
    std::memcpy(out, o, 8);
}
#pragma GCC diagnostic pop

inline std::string Md5Upper(const std::string& data) {
    unsigned char d[16];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), d, &n, EVP_md5(), nullptr);
    return *crypto::HexEncode(d, n);
}

inline std::vector<std::uint8_t> FromHex(const std::string& h) {
    return crypto::HexDecode(h);
}
// n must lie between 1 and kHexEncodeMaxBytes: outside that HexEncode gives no value and there is
// nothing to dereference.
inline std::string ToHex(const std::uint8_t* b, std::size_t n) {
    return *crypto::HexEncode(b, n);
}

inline std::string RandomHex(std::mt19937& rng, std::size_t bytes) {
    std::vector<std::uint8_t> b(bytes);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return ToHex(b.data(), b.size());
}

}  // namespace ref
