#include <benchmark/benchmark.h>

#include <string>

#include "platform/text.h"

namespace {

// A typical short field: an ASCII order number, and a GBK merchant name.
const std::string kAscii = "20261221163000123456";
const std::string kGbk = "岚帆台温馨提示：商户名称测试有限公司";

void BM_GbkToUtf8Ascii(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::GbkToUtf8(kAscii));
}
BENCHMARK(BM_GbkToUtf8Ascii);

void BM_GbkToUtf8Chinese(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::GbkToUtf8(kGbk));
}
BENCHMARK(BM_GbkToUtf8Chinese);

void BM_Utf8ToGbkChinese(benchmark::State& state) {
    const std::string utf8 = platform::GbkToUtf8(kGbk).text;
    for (auto _ : state) benchmark::DoNotOptimize(platform::Utf8ToGbk(utf8));
}
BENCHMARK(BM_Utf8ToGbkChinese);

void BM_GbkToUtf16Chinese(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::GbkToUtf16(kGbk));
}
BENCHMARK(BM_GbkToUtf16Chinese);

void BM_GbkToUtf8Page(benchmark::State& state) {
    std::string page;
    while (page.size() < 64 * 1024) page += kGbk + " 12.00\n";
    for (auto _ : state) benchmark::DoNotOptimize(platform::GbkToUtf8(page));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(page.size()));
}
BENCHMARK(BM_GbkToUtf8Page);

}  // namespace
