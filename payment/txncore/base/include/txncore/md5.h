#pragma once

// The MD5 message digest of RFC 1321.

#include <cstdint>

#include "crypto/md5.h"

namespace txncore {

class MD5_CTX {
public:
    MD5_CTX();
    ~MD5_CTX();
    MD5_CTX(const MD5_CTX&) = delete;
    MD5_CTX& operator=(const MD5_CTX&) = delete;

    void MD5Update(const std::uint8_t* data, std::uint32_t count);
    // Writes the 16-byte digest, then wipes and re-initialises the context, so
    // the same object digests the next message.
    void MD5Final(std::uint8_t digest[16]);

private:
    crypto::Md5State md_;
};

}  // namespace txncore
