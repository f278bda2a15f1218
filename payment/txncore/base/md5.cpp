/*
 * Wraps the crypto MD5 functions in an object that wipes its state when finished or destroyed.
 */
#include "txncore/md5.h"

namespace txncore {
namespace {

void wipe(void* p, std::size_t n) {
    // Writes through volatile are kept even though the memory is not read again.
    volatile std::uint8_t* b = static_cast<volatile std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) b[i] = 0;
}

}  // namespace

MD5_CTX::MD5_CTX() {
    crypto::Md5Init(md_);
}

MD5_CTX::~MD5_CTX() {
    wipe(&md_, sizeof md_);
}

void MD5_CTX::MD5Update(const std::uint8_t* data, std::uint32_t count) {
    if (data && count) crypto::Md5Update(md_, data, count);
}

void MD5_CTX::MD5Final(std::uint8_t digest[16]) {
    crypto::Md5Final(md_, digest);
    wipe(&md_, sizeof md_);
    // Ready for the next message.
    crypto::Md5Init(md_);
}

}  // namespace txncore
