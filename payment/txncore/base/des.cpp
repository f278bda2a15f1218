#include "txncore/des.h"

#include <cstring>

#include "crypto/des.h"

namespace txncore {
namespace {

void wipe(void* p, std::size_t n) {
    volatile std::uint8_t* b = static_cast<volatile std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) b[i] = 0;
}

}  // namespace

int CDES::Crypt(int direction, int mode, const std::uint8_t* in, std::uint8_t* out, std::uint32_t len,
                const std::uint8_t* key, std::uint8_t keyLen) const {
    if (!in || !out || !key || len == 0 || keyLen < 8) return 0;
    if (len > 0x7FFFFFF8u) return 0;  // the result must fit the int it is returned in
    const bool decrypt = direction != 0;
    const bool cbc = mode != 0;
    const int keys = keyLen >= 24 ? 3 : keyLen >= 16 ? 2 : 1;
    const std::uint8_t* k1 = key;
    const std::uint8_t* k2 = keys >= 2 ? key + 8 : key;  // a single key has no second half to read
    const std::uint8_t* k3 = keys == 3 ? key + 16 : key;

    // One block through single DES or the encrypt-decrypt-encrypt triple; the
    // round keys are made once for the whole run.
    const crypto::DesKey single(k1);
    const crypto::DesTripleKey triple(k1, k2, k3);
    auto transform = [&](std::uint8_t b[8]) {
        if (keys == 1)
            decrypt ? single.Decrypt(b, b) : single.Encrypt(b, b);
        else
            decrypt ? triple.Decrypt(b, b) : triple.Encrypt(b, b);
    };

    const std::uint32_t total = (len + 7) / 8 * 8;
    std::uint8_t chain[8] = {};  // the fixed zero initial vector
    std::uint8_t block[8];
    for (std::uint32_t at = 0; at < total; at += 8) {
        std::memset(block, 0, sizeof block);
        std::memcpy(block, in + at, len - at >= 8 ? 8 : len - at);
        if (!cbc) {
            transform(block);
        } else if (!decrypt) {
            for (int i = 0; i < 8; ++i) block[i] ^= chain[i];
            transform(block);
            std::memcpy(chain, block, 8);
        } else {
            std::uint8_t cipher[8];
            std::memcpy(cipher, block, 8);  // kept before the output may overwrite the input
            transform(block);
            for (int i = 0; i < 8; ++i) block[i] ^= chain[i];
            std::memcpy(chain, cipher, 8);
        }
        std::memcpy(out + at, block, 8);
    }
    wipe(block, sizeof block);
    wipe(chain, sizeof chain);
    return static_cast<int>(total);
}

}  // namespace txncore
