// DES on libcrypto's block functions. Through EVP, OpenSSL 3 offers single
// DES only with its legacy provider loaded into the process; the block
// functions need no provider and let a key schedule serve a run of blocks.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <cstring>

#include "crypto/des.h"
#include "wipe.h"

namespace crypto {

namespace {

static_assert(sizeof(DES_key_schedule) == 128, "DesKey holds libcrypto's schedule");

// The block functions only read a schedule, though their old signatures lack the const.
DES_key_schedule* Schedule(const std::uint8_t* bytes) {
    return reinterpret_cast<DES_key_schedule*>(const_cast<std::uint8_t*>(bytes));
}

void MakeSchedule(const std::uint8_t* key, DES_key_schedule* ks) {
    DES_cblock k;
    std::memcpy(k, key, 8);
    DES_set_key_unchecked(&k, ks);  // parity bits ignored, weak keys allowed
    detail::Wipe(k, sizeof k);
}

void CryptWith(DES_key_schedule* ks, const std::uint8_t* input, std::uint8_t* output, bool encrypt) {
    DES_cblock in, out;
    std::memcpy(in, input, 8);
    DES_ecb_encrypt(&in, &out, ks, encrypt ? DES_ENCRYPT : DES_DECRYPT);
    std::memcpy(output, out, 8);
    detail::Wipe(in, sizeof in);
    detail::Wipe(out, sizeof out);
}

void Crypt(const std::uint8_t* input, std::uint8_t* output, const std::uint8_t* key, bool encrypt) {
    DES_key_schedule ks;
    MakeSchedule(key, &ks);
    CryptWith(&ks, input, output, encrypt);
    detail::Wipe(&ks, sizeof ks);
}

void Crypt3(DES_key_schedule* k1, DES_key_schedule* k2, DES_key_schedule* k3, const std::uint8_t* input,
            std::uint8_t* output, int enc) {
    DES_cblock in, out;
    std::memcpy(in, input, 8);
    DES_ecb3_encrypt(&in, &out, k1, k2, k3, enc);
    std::memcpy(output, out, 8);
    detail::Wipe(in, sizeof in);
    detail::Wipe(out, sizeof out);
}

// libcrypto's block order: each half read least significant byte first.
DES_LONG LoadHalf(const std::uint8_t* p) {
    return DES_LONG(p[0]) | DES_LONG(p[1]) << 8 | DES_LONG(p[2]) << 16 | DES_LONG(p[3]) << 24;
}

void StoreHalf(DES_LONG v, std::uint8_t* p) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

// Whole blocks through one transformation of a half pair, as DES_ecb_encrypt
// and DES_ecb3_encrypt do per block, without their copies per block.
template <typename Transform>
void CryptBlocks(const std::uint8_t* input, std::uint8_t* output, std::size_t blocks, Transform transform) {
    DES_LONG d[2];
    for (std::size_t i = 0; i < blocks; ++i, input += 8, output += 8) {
        d[0] = LoadHalf(input);
        d[1] = LoadHalf(input + 4);
        transform(d);
        StoreHalf(d[0], output);
        StoreHalf(d[1], output + 4);
    }
    detail::Wipe(d, sizeof d);
}

}  // namespace

DesKey::DesKey(const std::uint8_t* key) { MakeSchedule(key, Schedule(schedule_)); }

DesKey::~DesKey() { detail::Wipe(schedule_, sizeof schedule_); }

void DesKey::Encrypt(const std::uint8_t* input, std::uint8_t* output) const {
    CryptWith(Schedule(schedule_), input, output, true);
}

void DesKey::Decrypt(const std::uint8_t* input, std::uint8_t* output) const {
    CryptWith(Schedule(schedule_), input, output, false);
}

void DesKey::EncryptBlocks(const std::uint8_t* input, std::uint8_t* output, std::size_t blocks) const {
    DES_key_schedule* ks = Schedule(schedule_);
    CryptBlocks(input, output, blocks, [ks](DES_LONG* d) { DES_encrypt1(d, ks, DES_ENCRYPT); });
}

void DesKey::DecryptBlocks(const std::uint8_t* input, std::uint8_t* output, std::size_t blocks) const {
    DES_key_schedule* ks = Schedule(schedule_);
    CryptBlocks(input, output, blocks, [ks](DES_LONG* d) { DES_encrypt1(d, ks, DES_DECRYPT); });
}

void DesTripleKey::EncryptBlocks(const std::uint8_t* input, std::uint8_t* output, std::size_t blocks) const {
    DES_key_schedule *a = Schedule(k1_.schedule_), *b = Schedule(k2_.schedule_), *c = Schedule(k3_.schedule_);
    CryptBlocks(input, output, blocks, [=](DES_LONG* d) { DES_encrypt3(d, a, b, c); });
}

void DesTripleKey::DecryptBlocks(const std::uint8_t* input, std::uint8_t* output, std::size_t blocks) const {
    DES_key_schedule *a = Schedule(k1_.schedule_), *b = Schedule(k2_.schedule_), *c = Schedule(k3_.schedule_);
    CryptBlocks(input, output, blocks, [=](DES_LONG* d) { DES_decrypt3(d, a, b, c); });
}

void DesTripleKey::Encrypt(const std::uint8_t* input, std::uint8_t* output) const {
    Crypt3(Schedule(k1_.schedule_), Schedule(k2_.schedule_), Schedule(k3_.schedule_), input, output, DES_ENCRYPT);
}

void DesTripleKey::Decrypt(const std::uint8_t* input, std::uint8_t* output) const {
    Crypt3(Schedule(k1_.schedule_), Schedule(k2_.schedule_), Schedule(k3_.schedule_), input, output, DES_DECRYPT);
}

int DesEncryptBlock(const std::uint8_t* input, std::uint8_t* output, const std::uint8_t* key) {
    Crypt(input, output, key, true);
    return 0;
}

int DesDecryptBlock(const std::uint8_t* input, std::uint8_t* output, const std::uint8_t* key) {
    Crypt(input, output, key, false);
    return 0;
}

int DesBlock(const std::uint8_t* input, std::uint8_t* output, const std::uint8_t* key, int mode) {
    Crypt(input, output, key, mode == 1);
    return 0;
}

}  // namespace crypto
