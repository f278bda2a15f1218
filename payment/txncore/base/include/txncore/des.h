#pragma once

// DES (FIPS PUB 46-3) with two- and three-key triple DES (NIST SP 800-67) in
// ECB and CBC mode (FIPS PUB 81), as the terminal and the host speak it.

#include <cstdint>

namespace txncore {

class CDES {
public:
    // direction 0 encrypts, else decrypts; mode 0 ECB, else CBC with a zero
    // initial vector. Key length 8-15 single DES, 16-23 two-key, 24+ three-key
    // triple DES; below 8 nothing happens. A partial last block is filled out
    // with zero bytes, so `out` must hold `len` rounded up to 8. `in` may equal
    // `out`. Returns the bytes written, 0 for missing arguments.
    int Crypt(int direction, int mode, const std::uint8_t* in, std::uint8_t* out, std::uint32_t len,
              const std::uint8_t* key, std::uint8_t keyLen) const;
};

}  // namespace txncore
