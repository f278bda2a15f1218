#include "crypto/xxtea.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "crypto/hex.h"
#include "platform/text.h"
#include "wipe.h"

namespace crypto {

namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9;

using Words = std::vector<std::uint32_t>;

// Little-endian packing, last word zero-filled; with the length word one more
// word holds the byte count.
Words Pack(const std::uint8_t* bytes, std::size_t n, bool withLength) {
    Words w((n + 3) / 4 + (withLength ? 1 : 0), 0);
    for (std::size_t i = 0; i < n; ++i) w[i / 4] |= static_cast<std::uint32_t>(bytes[i]) << (8 * (i % 4));
    if (withLength) w.back() = static_cast<std::uint32_t>(n);
    return w;
}

std::vector<std::uint8_t> Unpack(const Words& w) {
    std::vector<std::uint8_t> b(w.size() * 4);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(w[i / 4] >> (8 * (i % 4)));
    return b;
}

// The key as four words: a key of up to 16 bytes acts as if filled up with
// zero bytes, of a longer one only the first 16 bytes count.
void KeyWords(const std::uint8_t* bytes, std::size_t n, std::uint32_t k[4]) {
    std::uint8_t buf[16] = {};
    std::memcpy(buf, bytes, n < 16 ? n : 16);
    for (int i = 0; i < 4; ++i)
        k[i] = static_cast<std::uint32_t>(buf[4 * i]) | static_cast<std::uint32_t>(buf[4 * i + 1]) << 8 |
               static_cast<std::uint32_t>(buf[4 * i + 2]) << 16 |
               static_cast<std::uint32_t>(buf[4 * i + 3]) << 24;
    detail::Wipe(buf, sizeof buf);
}

inline std::uint32_t Mx(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::size_t p, std::uint32_t e,
                        const std::uint32_t k[4]) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void Encrypt(Words& v, const std::uint32_t k[4]) {
    const std::size_t n = v.size();
    if (n < 2) return;
    std::uint32_t rounds = static_cast<std::uint32_t>(6 + 52 / n);
    std::uint32_t sum = 0, z = v[n - 1], y;
    while (rounds--) {
        sum += kDelta;
        const std::uint32_t e = (sum >> 2) & 3;
        std::size_t p;
        for (p = 0; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += Mx(sum, y, z, p, e, k);
        }
        y = v[0];
        z = v[n - 1] += Mx(sum, y, z, p, e, k);
    }
}

void Decrypt(Words& v, const std::uint32_t k[4]) {
    const std::size_t n = v.size();
    if (n < 2) return;
    std::uint32_t rounds = static_cast<std::uint32_t>(6 + 52 / n);
    std::uint32_t sum = rounds * kDelta, y = v[0], z;
    while (rounds--) {
        const std::uint32_t e = (sum >> 2) & 3;
        std::size_t p;
        for (p = n - 1; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= Mx(sum, y, z, p, e, k);
        }
        z = v[n - 1];
        y = v[0] -= Mx(sum, y, z, p, e, k);
        sum -= kDelta;
    }
}

const std::uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

}  // namespace

std::optional<std::string> XxteaEncryptHex(const char* text, const char* key) {
    if (!text || !key) return std::nullopt;
    if (!*text || !*key) return std::string(text);
    platform::NarrowText plain = platform::GbkToUtf8(text);
    platform::NarrowText keyText = platform::GbkToUtf8(key);
    if (!plain.ok() || !keyText.ok() || plain.text.size() > kXxteaMaxTextBytes) return std::nullopt;

    Words v = Pack(Bytes(plain.text), plain.text.size(), true);
    std::uint32_t k[4];
    KeyWords(Bytes(keyText.text), keyText.text.size(), k);
    Encrypt(v, k);
    const std::vector<std::uint8_t> out = Unpack(v);
    detail::Wipe(k, sizeof k);
    detail::Wipe(plain.text.data(), plain.text.size());
    detail::Wipe(keyText.text.data(), keyText.text.size());
    return HexEncode(out.data(), out.size());
}

std::optional<std::string> XxteaDecryptHex(const char* hex, const char* key) {
    if (!hex || !key) return std::nullopt;
    const std::size_t hexLen = std::strlen(hex);
    if (hexLen == 0 || !*key || hexLen > kXxteaMaxHexChars) return std::string(hex);

    std::vector<std::uint8_t> bytes = HexDecode(std::string_view(hex, hexLen));
    Words v = Pack(bytes.data(), bytes.size(), false);
    std::uint32_t k[4];
    KeyWords(reinterpret_cast<const std::uint8_t*>(key), std::strlen(key), k);
    Decrypt(v, k);
    detail::Wipe(k, sizeof k);

    const std::size_t n = v.size();
    const std::uint32_t m = v.empty() ? 0 : v.back();
    if (m > 4 * n || m + 8 <= 4 * n) return std::nullopt;
    std::vector<std::uint8_t> plain = Unpack(v);
    platform::NarrowText gbk =
        platform::Utf8ToGbk(std::string_view(reinterpret_cast<const char*>(plain.data()), m));
    detail::Wipe(plain.data(), plain.size());
    detail::Wipe(v.data(), v.size() * sizeof v[0]);
    if (!gbk.ok()) return std::nullopt;
    return std::move(gbk.text);
}

}  // namespace crypto
