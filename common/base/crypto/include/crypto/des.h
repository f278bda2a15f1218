#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace crypto {

// DES (FIPS 46-3) on one 8-byte block. Input and output may be the same
// buffer; the key's parity bits are ignored. All return 0.
int DesEncryptBlock(const std::uint8_t* input, std::uint8_t* output, const std::uint8_t* key);
int DesDecryptBlock(const std::uint8_t* input, std::uint8_t* output, const std::uint8_t* key);
// Mode 1 encrypts; any other mode decrypts.
int DesBlock(const std::uint8_t* input, std::uint8_t* output, const std::uint8_t* key, int mode);

// One key's round keys, made once for a run of blocks (the functions above make
// them afresh for every block); wiped when the object goes.
class DesKey {
public:
    explicit DesKey(const std::uint8_t* key);
    ~DesKey();
    DesKey(const DesKey&) = delete;
    DesKey& operator=(const DesKey&) = delete;
    void Encrypt(const std::uint8_t* input, std::uint8_t* output) const;
    void Decrypt(const std::uint8_t* input, std::uint8_t* output) const;
    // A run of whole blocks in ECB mode; `input` may equal `output`.
    void EncryptBlocks(const std::uint8_t* input, std::uint8_t* output, std::size_t blocks) const;
    void DecryptBlocks(const std::uint8_t* input, std::uint8_t* output, std::size_t blocks) const;

private:
    friend class DesTripleKey;
    alignas(8) std::uint8_t schedule_[128];  // libcrypto's key schedule
};

// Two- or three-key triple DES: E1 D2 E3 to encrypt, D3 E2 D1 to decrypt.
class DesTripleKey {
public:
    DesTripleKey(const std::uint8_t* k1, const std::uint8_t* k2, const std::uint8_t* k3) : k1_(k1), k2_(k2), k3_(k3) {}
    void Encrypt(const std::uint8_t* input, std::uint8_t* output) const;
    void Decrypt(const std::uint8_t* input, std::uint8_t* output) const;
    // A run of whole blocks in ECB mode; `input` may equal `output`.
    void EncryptBlocks(const std::uint8_t* input, std::uint8_t* output, std::size_t blocks) const;
    void DecryptBlocks(const std::uint8_t* input, std::uint8_t* output, std::size_t blocks) const;

private:
    DesKey k1_, k2_, k3_;
};

// Blocks and keys as hexadecimal text (upper case expected; see HexToBytes).
// Each writes 16 upper-case characters to `output`, without a terminating zero,
// and returns 0. Keys: 16 characters for DES, 32 for two-key triple DES (K1 then
// K2), 48 for three-key triple DES (K1, K2, K3). A short argument reads as if
// filled up with zero characters.
int DesEncryptHex(std::string_view key, std::string_view data, char* output);
int DesDecryptHex(std::string_view key, std::string_view data, char* output);
int TripleDesEncryptHex(std::string_view key, std::string_view data, char* output);   // E1 D2 E1
int TripleDesDecryptHex(std::string_view key, std::string_view data, char* output);   // D1 E2 D1
int TripleDes3EncryptHex(std::string_view key, std::string_view data, char* output);  // E1 D2 E3
int TripleDes3DecryptHex(std::string_view key, std::string_view data, char* output);  // D3 E2 D1

// DES of one hexadecimal block, returned as a 20-character value: the 16 result
// characters followed by four zero (NUL) characters.
std::string DesEncryptHexText(std::string_view data, std::string_view key);
std::string DesDecryptHexText(std::string_view data, std::string_view key);

// Longest text DesTextMac accepts.
inline constexpr std::size_t kDesTextMacMaxChars = 500;

// Check value over a text: an accumulator of 8 zero bytes takes each 8-byte
// block of the text by XOR (the last block filled up with zero bytes) and is
// then encrypted in place eight times with the key. Writes 8 bytes; 0, or -2
// when the text is longer than kDesTextMacMaxChars (output untouched).
int DesTextMac(const std::uint8_t* key, std::uint8_t* output, std::string_view text);

// PIN-block transformation: T = DES-decrypt(data, key A); R = (T shifted left
// by one byte, FF in the last byte) XOR (00 00 + the six account bytes); the
// output is DES-encrypt(R, key B) as 16 upper-case characters and a
// terminating zero (17 bytes). Account digits: 12 hexadecimal characters.
int DesPinBlock(std::string_view keyA, std::string_view keyB, std::string_view data,
                std::string_view accountDigits, char* output);

}  // namespace crypto
