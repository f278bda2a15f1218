#include "commands.h"

#include "crypto/des.h"
#include "plain_exchange.h"

namespace padlink {

CallKey::CallKey(const unsigned char* material, const char* control) {
    for (int k = 0; k < 8; ++k)
        key_[static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(material[k] ^ static_cast<std::uint8_t>(control[k + 2]));
}

CallKey::~CallKey() {
    Wipe(key_.data(), key_.size());
}

void CallKey::decipher(std::uint8_t* data, std::size_t n) const {
    for (std::size_t off = 0; off + 8 <= n; off += 8)
        (void)crypto::DesDecryptBlock(data + off, data + off, key_.data());
}

}  // namespace padlink
