#pragma once

#include <cstddef>
#include <cstdint>

namespace crypto {

// MD5 (RFC 1321) state: libcrypto's context, held in place.
struct Md5State {
    alignas(8) std::uint8_t context[96];
};

void Md5Init(Md5State& md);
void Md5Update(Md5State& md, const void* bytes, std::size_t length);
void Md5Final(Md5State& md, std::uint8_t digest[16]);

// Writes the 32 upper-case hexadecimal characters of the digest to `output`,
// without a terminating zero; returns 0.
int Md5Hex(const void* bytes, std::size_t length, char* output);

}  // namespace crypto
