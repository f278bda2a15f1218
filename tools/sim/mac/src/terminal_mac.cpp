#include "sim/terminal_mac.h"

#include <openssl/des.h>

#include <cstring>

namespace sim {

namespace {
const std::vector<std::uint8_t> kDefaultMak = {0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78};
}

std::vector<std::uint8_t> terminalMacKey(const std::vector<std::uint8_t>& keyBlock) {
    if (keyBlock.size() < 20) return kDefaultMak;
    return {keyBlock.begin() + 12, keyBlock.begin() + 20};
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::vector<std::uint8_t> x99Mac(const std::vector<std::uint8_t>& key8, const std::vector<std::uint8_t>& data) {
    DES_cblock k;
    std::memcpy(k, key8.data(), 8);
    DES_key_schedule ks;
    DES_set_key_unchecked(&k, &ks);
    DES_cblock acc = {};
    for (std::size_t off = 0; off < data.size(); off += 8) {
        for (std::size_t i = 0; i < 8; ++i) acc[i] ^= off + i < data.size() ? data[off + i] : 0;
        DES_cblock out;
        DES_ecb_encrypt(&acc, &out, &ks, DES_ENCRYPT);
        std::memcpy(acc, out, 8);
    }
    return std::vector<std::uint8_t>(acc, acc + 8);
}
#pragma GCC diagnostic pop

}  // namespace sim
