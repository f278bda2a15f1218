#include <cstring>

#include "crypto/des.h"
#include "crypto/hex.h"
#include "wipe.h"

namespace crypto {

namespace {

// One hexadecimal block through single DES (one key) or triple DES (two
// keys: K1 K2 K1; three: K1 K2 K3).
void RunHex(std::string_view key, std::string_view data, char* output, std::size_t keyCount, bool encrypt) {
    std::uint8_t k[24] = {};
    std::uint8_t block[8];
    HexToBytes(key, keyCount * 16, k);
    HexToBytes(data, 16, block);
    if (keyCount == 1) {
        const DesKey des(k);
        encrypt ? des.Encrypt(block, block) : des.Decrypt(block, block);
    } else {
        const DesTripleKey des(k, k + 8, keyCount == 3 ? k + 16 : k);
        encrypt ? des.Encrypt(block, block) : des.Decrypt(block, block);
    }
    BytesToHexRaw(block, 8, output);
    detail::Wipe(k, sizeof k);
    detail::Wipe(block, sizeof block);
}

}  // namespace

int DesEncryptHex(std::string_view key, std::string_view data, char* output) {
    RunHex(key, data, output, 1, true);
    return 0;
}

int DesDecryptHex(std::string_view key, std::string_view data, char* output) {
    RunHex(key, data, output, 1, false);
    return 0;
}

int TripleDesEncryptHex(std::string_view key, std::string_view data, char* output) {
    RunHex(key, data, output, 2, true);
    return 0;
}

int TripleDesDecryptHex(std::string_view key, std::string_view data, char* output) {
    RunHex(key, data, output, 2, false);
    return 0;
}

int TripleDes3EncryptHex(std::string_view key, std::string_view data, char* output) {
    RunHex(key, data, output, 3, true);
    return 0;
}

int TripleDes3DecryptHex(std::string_view key, std::string_view data, char* output) {
    RunHex(key, data, output, 3, false);
    return 0;
}

std::string DesEncryptHexText(std::string_view data, std::string_view key) {
    std::string out(20, '\0');
    DesEncryptHex(key, data, out.data());
    return out;
}

std::string DesDecryptHexText(std::string_view data, std::string_view key) {
    std::string out(20, '\0');
    DesDecryptHex(key, data, out.data());
    return out;
}

int DesTextMac(const std::uint8_t* key, std::uint8_t* output, std::string_view text) {
    if (text.size() > kDesTextMacMaxChars) return -2;
    std::uint8_t acc[8] = {};
    const DesKey des(key);
    for (std::size_t off = 0; off < text.size(); off += 8) {
        for (std::size_t i = 0; i < 8 && off + i < text.size(); ++i)
            acc[i] ^= static_cast<std::uint8_t>(text[off + i]);
        // Eight encryptions per block: what the peers compute, so it stays.
        for (int n = 0; n < 8; ++n) des.Encrypt(acc, acc);
    }
    std::memcpy(output, acc, 8);
    return 0;
}

int DesPinBlock(std::string_view keyA, std::string_view keyB, std::string_view data,
                std::string_view accountDigits, char* output) {
    std::uint8_t a[8], b[8], t[8], acct[6], r[8];
    HexToBytes(keyA, 16, a);
    HexToBytes(keyB, 16, b);
    HexToBytes(data, 16, t);
    HexToBytes(accountDigits, 12, acct);
    DesDecryptBlock(t, t, a);
    for (int i = 0; i < 7; ++i) r[i] = t[i + 1];
    r[7] = 0xFF;
    for (int i = 0; i < 6; ++i) r[i + 2] ^= acct[i];
    DesEncryptBlock(r, r, b);
    BytesToHex(r, 8, output);
    for (auto* p : {a, b, t, r}) detail::Wipe(p, 8);
    detail::Wipe(acct, sizeof acct);
    return 0;
}

}  // namespace crypto
