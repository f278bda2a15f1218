#include <benchmark/benchmark.h>

#include <random>

#include "file_server.h"
#include "testkit/temp_dir.h"
#include "versionkeeper/package.h"
#include "zip_maker.h"

namespace {

std::string packageBytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < size; i += 4) {
        const auto v = rng();
        for (std::size_t k = 0; k < 4 && i + k < size; ++k) bytes[i + k] = static_cast<char>((v >> (8 * k)) & 0x3F);
    }
    return bytes;
}

void BM_Md5FileHex(benchmark::State& state) {
    testkit::TempDir dir("vkbench");
    const auto size = static_cast<std::size_t>(state.range(0)) << 20;
    const std::string path = dir.write("NewSoft.zip", packageBytes(size)).string();
    for (auto _ : state) benchmark::DoNotOptimize(MD5FileHex(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_Md5FileHex)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_UnzipAllToFolder(benchmark::State& state) {
    testkit::TempDir dir("vkbench");
    const auto size = static_cast<std::size_t>(state.range(0)) << 20;
    const std::string zip = (dir.path() / "NewSoft.zip").string();
    MakeZip(zip, {{"bin/shopdesk", packageBytes(size / 2)}, {"data/big.dat", packageBytes(size / 2)}});
    const std::string target = (dir.path() / "UpdateFolder").string();
    for (auto _ : state) benchmark::DoNotOptimize(UnzipAllToFolder(zip, target));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_UnzipAllToFolder)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_DownloadFile(benchmark::State& state) {
    FileServer server;
    const auto size = static_cast<std::size_t>(state.range(0)) << 20;
    server.put("NewSoft.zip", packageBytes(size));
    testkit::TempDir dir("vkbench");
    const std::string local = (dir.path() / "NewSoft.zip").string();
    std::int64_t updates = 0;
    for (auto _ : state) {
        if (DownloadFile(server.base() + "NewSoft.zip", local, [&](int) { ++updates; }) != DownloadResult::Ok)
            state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
    state.counters["progress_calls"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DownloadFile)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
