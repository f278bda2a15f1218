// A whole sale as a host runs it: txncore.so loaded by file name, padlink.so
// talking to the terminal simulator on a pseudo-terminal, the front-end
// simulator on loopback. Beside the wall time stands the sum of the fixed
// pauses the road took on the sale's thread (800 ms before each card and PIN
// attempt and when the port closes, 300 ms after each terminal write...), as
// the platform counts them; the rest is our own waiting and work plus the
// simulators'.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fe_harness.h"
#include "platform/clock.h"
#include "platform/module.h"
#include "sim/terminal_sim.h"
#include "testkit/program_files.h"

namespace fs = std::filesystem;

namespace {

struct PaySessionInit {
    char softVer[32];
    char hardVer[32];
    std::uint64_t w1, w2, w3;
};

void BM_WholeSaleThroughTheLibrary(benchmark::State& state) {
    const fs::path root =
        fs::temp_directory_path() /
        ("sale_bench_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    const fs::path prog = root / "prog";
    testkit::LayOutProgram(prog, {"txncore.so", "padlink.so"});
    sim::TerminalSim pad(sim::Protocol::Plain);
    pad.setKeyMaterial({'1', '2', '3', '4', '5', '6', '7', '8'});
    saletest::FrontEnd fe;
    setenv("SUITE_REGISTRY_ROOT", (root / "registry").c_str(), 1);
    setenv("SUITE_COM1", pad.devicePath().c_str(), 1);
    setenv("SUITE_PRINTER", (root / "ticket.raw").c_str(), 1);
    {
        platform::Module lib;
        if (lib.Load(prog / "txncore.so") != platform::ModuleError::Ok) {
            state.SkipWithError("txncore.so did not load");
            return;
        }
        auto init = lib.FindAs<int (*)(const PaySessionInit*)>("init_brisko");
        auto sale = lib.FindAs<int (*)(const char*, const char*, const char*, const char*, const char*, char*,
                                       int*, char*, int)>("do_brisko_sale");
        auto release = lib.FindAs<int (*)()>("Release_brisko");
        PaySessionInit in{};
        if (!init || !sale || init(&in) != 0) {
            state.SkipWithError("txncore.so did not start");
            return;
        }
        const std::string url = fe.url();
        int n = 0;
        double wallMs = 0, pausedMs = 0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            const std::uint64_t slept0 = platform::SleptMsOnThisThread();
            const std::string params =
                "898440153990001|BENCH" + std::to_string(++n) +
                "|12345|0|127.0.0.1|9080|http://127.0.0.1/|商户|305440157220105|03055800|0| "
                "|0021| | | | |0|0| | |00000000|";
            char code[4] = {}, card[21] = {};
            int len = 0;
            if (sale("cashier", "000001", "0001", url.c_str(), params.c_str(), code, &len, card, 0) != 1)
                state.SkipWithError("sale failed");
            pausedMs += static_cast<double>(platform::SleptMsOnThisThread() - slept0);
            wallMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
        const double runs = state.iterations() ? static_cast<double>(state.iterations()) : 1;
        state.counters["wall_ms"] = wallMs / runs;
        state.counters["fixed_pauses_ms"] = pausedMs / runs;
        state.counters["rest_ms"] = (wallMs - pausedMs) / runs;
        state.counters["rest_pct"] = wallMs > 0 ? 100.0 * (wallMs - pausedMs) / wallMs : 0;
        release();
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_WholeSaleThroughTheLibrary)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
