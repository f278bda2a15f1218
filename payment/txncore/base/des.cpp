#include "txncore/des.h"

#include <cstring>
#include <optional>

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

    // Only the schedules the key length asks for, made once for the whole run.
    std::optional<crypto::DesKey> single;
    std::optional<crypto::DesTripleKey> triple;
    if (keys == 1)
        single.emplace(k1);
    else
        triple.emplace(k1, k2, k3);
    auto run = [&](const std::uint8_t* from, std::uint8_t* to, std::size_t blocks) {
        if (single)
            decrypt ? single->DecryptBlocks(from, to, blocks) : single->EncryptBlocks(from, to, blocks);
        else
            decrypt ? triple->DecryptBlocks(from, to, blocks) : triple->EncryptBlocks(from, to, blocks);
    };

    const std::uint32_t total = (len + 7) / 8 * 8;
    const std::uint32_t whole = len / 8 * 8;
    std::uint8_t chain[8] = {};  // the fixed zero initial vector
    std::uint8_t block[8];
    if (!cbc) {
        run(in, out, whole / 8);
        if (whole < total) {
            std::memset(block, 0, sizeof block);
            std::memcpy(block, in + whole, len - whole);
            run(block, block, 1);
            std::memcpy(out + whole, block, 8);
        }
    }
    for (std::uint32_t at = 0; cbc && at < total; at += 8) {
        std::memset(block, 0, sizeof block);
        std::memcpy(block, in + at, len - at >= 8 ? 8 : len - at);
        if (!decrypt) {
            for (int i = 0; i < 8; ++i) block[i] ^= chain[i];
            run(block, block, 1);
            std::memcpy(chain, block, 8);
        } else {
            std::uint8_t cipher[8];
            std::memcpy(cipher, block, 8);  // kept before the output may overwrite the input
            run(block, block, 1);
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
