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
    const crypto::DesKey des(key_.data());
    for (std::size_t off = 0; off + 8 <= n; off += 8) des.Decrypt(data + off, data + off);
}

}  // namespace padlink
