// The suite's ciphers and digest at the sizes its callers use.
#include <benchmark/benchmark.h>

#include <string>

#include "crypto/des.h"
#include "crypto/md5.h"
#include "crypto/xxtea.h"

namespace {

void BM_TripleDesHexBlock(benchmark::State& state) {
    char out[16];
    for (auto _ : state) {
        crypto::TripleDesEncryptHex("0123456789ABCDEF23456789ABCDEF01", "4E6F772069732074", out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_TripleDesHexBlock);

void BM_Md5Hex4K(benchmark::State& state) {
    const std::string data(4096, 'x');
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
        auto hex = crypto::XxteaEncryptHex("a saved password", "71846268");
        benchmark::DoNotOptimize(crypto::XxteaDecryptHex(hex->c_str(), "71846268"));
    }
}
BENCHMARK(BM_XxteaRoundTrip);

}  // namespace
