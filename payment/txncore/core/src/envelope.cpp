#include <cstdint>
#include <vector>

#include "txncore/des.h"
#include "txncore/frontend.h"
#include "txncore/status.h"

namespace txncore {

namespace {

// The front-end server holds the same key; installations may set their own.
constexpr const char* kDefaultEnvelopeKey = "A7C2E95B40D6F18374BE2C90D5A16F3E";

bool KeyBytes(std::uint8_t key[16]) {
    std::string bytes;
    if (!FromHex(EnvelopeKeyHex(), bytes) || bytes.size() != 16) return false;
    for (int i = 0; i < 16; ++i) key[i] = static_cast<std::uint8_t>(bytes[std::size_t(i)]);
    return true;
}

}  // namespace

std::string EnvelopeKeyHex() {
    std::string key = ReadEnvParam("EnvelopeKey");
    return key.empty() ? std::string(kDefaultEnvelopeKey) : key;
}

int EncryptEnvelope(const std::string& json, std::string& out) {
    std::uint8_t key[16];
    if (!KeyBytes(key)) return -1;
    const std::size_t n = (json.size() + 7) / 8 * 8;
    std::vector<std::uint8_t> buf(n, 0);
    std::copy(json.begin(), json.end(), buf.begin());
    if (n) CDES().Crypt(0, 0, buf.data(), buf.data(), static_cast<std::uint32_t>(n), key, 16);
    out = "1111" + ToHexUpper(std::string(buf.begin(), buf.end()));
    return 1;
}

int DecryptEnvelope(const std::string& envelope, std::string& out) {
    if (envelope.size() < 4 || envelope.compare(0, 4, "1111") != 0) return -3;
    std::string hex = envelope.substr(4);
    // A reply may end in a line feed; a part block is not the server's.
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
    hex.resize(hex.size() / 16 * 16);
    std::string bytes;
    if (!FromHex(hex, bytes)) return -3;
    std::uint8_t key[16];
    if (!KeyBytes(key)) return -1;
    std::vector<std::uint8_t> buf(bytes.begin(), bytes.end());
    if (!buf.empty())
        CDES().Crypt(1, 0, buf.data(), buf.data(), static_cast<std::uint32_t>(buf.size()), key, 16);
    std::size_t end = 0;
    while (end < buf.size() && buf[end]) ++end;
    out.assign(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(end));
    return 1;
}

}  // namespace txncore
