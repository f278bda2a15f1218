// The suite's ciphers and digest at the sizes its callers use.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/des.h>
#include <openssl/evp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/des.h"
#include "crypto/md5.h"
#include "crypto/xxtea.h"

namespace {

void BM_TripleDesHexBlock(benchmark::State& state) {
    // Sixteen hex digits hold one 8-byte block, with no room for a terminating zero.
    char out[16];
    for (auto _ : state) {
        crypto::TripleDesEncryptHex("0123456789ABCDEF23456789ABCDEF01", "4EF5002BC94295D4", out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_TripleDesHexBlock);

// Two-key triple DES over a run of blocks with held schedules, as the cashier
// control's host link uses it: 26 blocks are its recharge request, 39 the
// answer, 65 both. Beside it libcrypto's own best ways over the same bytes,
// one call for the whole buffer each: what the blocks cost at the least.
const std::uint8_t kTwoKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Call after the loop, when iterations() holds the full count. The inverted rate is seconds per
// block, which the console shows with an SI prefix: 1,000 passes of 26 blocks in 2.6 ms give 100n.
void BlockCounters(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * state.range(0) * 8);
    state.counters["ns_per_block"] =
        benchmark::Counter(double(state.iterations() * state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TripleDesKeyBlocks(benchmark::State& state) {
    // The first half of the key serves again as the third, which makes it two-key triple DES.
    const crypto::DesTripleKey key(kTwoKey, kTwoKey + 8, kTwoKey);
    std::vector<std::uint8_t> in(std::size_t(state.range(0)) * 8, 'r'), out(in.size());
    for (auto _ : state) {
        key.EncryptBlocks(in.data(), out.data(), std::size_t(state.range(0)));
        benchmark::DoNotOptimize(out.data());
    }
    BlockCounters(state);
}
BENCHMARK(BM_TripleDesKeyBlocks)->Arg(26)->Arg(39)->Arg(65);

void BM_LibcryptoEde3CbcWhole(benchmark::State& state) {
    DES_cblock k1, k2;
    std::copy(kTwoKey, kTwoKey + 8, k1);
    std::copy(kTwoKey + 8, kTwoKey + 16, k2);
    DES_key_schedule a, b;
    // The unchecked call skips the parity test, which these key bytes would not pass: 3 has two
    // bits set, and DES wants an odd number.
    DES_set_key_unchecked(&k1, &a);
    DES_set_key_unchecked(&k2, &b);
    std::vector<std::uint8_t> in(std::size_t(state.range(0)) * 8, 'r'), out(in.size());
    for (auto _ : state) {
        // Set anew in each pass because the call writes the last cipher block back into it;
        // otherwise each pass would chain on from the one before.
        DES_cblock iv = {};
        DES_ede3_cbc_encrypt(in.data(), out.data(), long(in.size()), &a, &b, &a, &iv, DES_ENCRYPT);
        benchmark::DoNotOptimize(out.data());
    }
    BlockCounters(state);
}
BENCHMARK(BM_LibcryptoEde3CbcWhole)->Arg(26)->Arg(39)->Arg(65);

void BM_LibcryptoEvpEdeEcbWhole(benchmark::State& state) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_des_ede_ecb(), nullptr, kTwoKey, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::vector<std::uint8_t> in(std::size_t(state.range(0)) * 8, 'r'), out(in.size());
    for (auto _ : state) {
        int n = 0;
        // The input is whole blocks, so an update writes all of out and holds nothing back. That
        // lets one context serve all passes without a final call.
        EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), int(in.size()));
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    BlockCounters(state);
}
BENCHMARK(BM_LibcryptoEvpEdeEcbWhole)->Arg(26)->Arg(39)->Arg(65);

void BM_Md5Hex4K(benchmark::State& state) {
    const std::string data(4096, 'x');
    // 32 hex digits for the 16-byte digest, again without a terminating zero.
    char out[32];
    for (auto _ : state) {
        crypto::Md5Hex(data.data(), data.size(), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Md5Hex4K);

void BM_XxteaRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        // Encryption and decryption are timed together, and the decryption reads the hex just
        // made, so neither can be dropped.
        auto hex = crypto::XxteaEncryptHex("a saved password", "71846268");
        benchmark::DoNotOptimize(crypto::XxteaDecryptHex(hex->c_str(), "71846268"));
    }
}
BENCHMARK(BM_XxteaRoundTrip);

}  // namespace
