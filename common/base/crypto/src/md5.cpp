// MD5 on libcrypto's digest functions: they keep the context in the caller's
// storage, where EVP would allocate one for every digest.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

#include <cstring>

#include "crypto/hex.h"
#include "crypto/md5.h"
#include "wipe.h"

namespace crypto {

namespace {

static_assert(sizeof(MD5_CTX) <= sizeof(Md5State::context) && alignof(MD5_CTX) <= 8,
              "Md5State holds libcrypto's context");

MD5_CTX* Context(Md5State& md) {
    return reinterpret_cast<MD5_CTX*>(md.context);
}

}  // namespace

void Md5Init(Md5State& md) {
    std::memset(&md, 0, sizeof md);
    MD5_Init(Context(md));
}

void Md5Update(Md5State& md, const void* bytes, std::size_t length) {
    if (length) MD5_Update(Context(md), bytes, length);
}

void Md5Final(Md5State& md, std::uint8_t digest[16]) {
    MD5_Final(digest, Context(md));
    detail::Wipe(&md, sizeof md);
}

int Md5Hex(const void* bytes, std::size_t length, char* output) {
    Md5State md;
    std::uint8_t digest[16];
    Md5Init(md);
    Md5Update(md, bytes, length);
    Md5Final(md, digest);
    BytesToHexRaw(digest, 16, output);
    return 0;
}

}  // namespace crypto
