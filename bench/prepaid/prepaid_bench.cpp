// A prepaid-card payment as an outside cashier runs it: do_CardIn, then
// do_storedvalue_sale, through txncore.so loaded by file name, padlink.so on
// the terminal simulator's pseudo-terminal, the front-end simulator on
// loopback. Beside the wall time stand the protocol's fixed pauses on the
// caller's thread (800 ms before each card and PIN attempt, 300 ms after each
// terminal write ...) and the CPU time of the caller's thread: our own share.

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/clock.h"
#include "platform/module.h"
#include "posp_frontend.h"
#include "posp_program.h"
#include "sim/terminal_sim.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using C = const char*;

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The program folder, the peers and the started library, for one benchmark.
struct Rig {
    fs::path root = fs::temp_directory_path() /
                    ("prepaid_bench_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    sim::TerminalSim pad{sim::Protocol::Combined};
    pospt::FrontEnd fe;
    platform::Module lib;
    int (*cardIn)(int, int, C, C, C, char*) = nullptr;
    int (*sale)(C, C, C, C, C, C, C, char*, int*) = nullptr;
    bool ok = false;

    Rig() {
        const fs::path prog = root / "prog";
        pospt::MakeProgramFolder(prog, {"txncore.so", "padlink.so"});
        pad.setKeyMaterial({'1', '2', '3', '4', '5', '6', '7', '8'});
        setenv("SUITE_REGISTRY_ROOT", (root / "registry").c_str(), 1);
        setenv("SUITE_COM1", pad.devicePath().c_str(), 1);
        setenv("SUITE_PRINTER", (root / "ticket.raw").c_str(), 1);
        if (!pospt::StartCore(lib, prog)) return;
        cardIn = lib.FindAs<decltype(cardIn)>("do_CardIn");
        sale = lib.FindAs<decltype(sale)>("do_storedvalue_sale");
        ok = cardIn && sale;
    }
    ~Rig() {
        pospt::ReleaseCore(lib);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // One payment: 1 when both calls succeeded.
    bool pay() {
        const std::string url = fe.url();
        char card[64] = {}, code[4] = {};
        int len = 0;
        if (cardIn(0, 0, url.c_str(), "1234", "898440153990001", card) != 1) return false;
        const std::string params = "898440153990001|BENCH|1234|0|127.0.0.1|9080|http://127.0.0.1/|M|305440157220105|"
                                   "03055800|0| |0021| | | | |0|0| | |00000000|";
        return sale(card, "cashier", "ref", "00000000", url.c_str(), params.c_str(), "{}", code, &len) == 1;
    }
};

void BM_PrepaidPayment(benchmark::State& state) {
    Rig rig;
    if (!rig.ok || !rig.pay()) {  // the first one signs in; the runs use the day's keys
        state.SkipWithError("txncore.so did not start or pay");
        return;
    }
    double wallMs = 0, pausedMs = 0, cpuMs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::uint64_t slept0 = platform::SleptMsOnThisThread();
        const double cpu0 = ThreadCpuMs();
        if (!rig.pay()) state.SkipWithError("payment failed");
        cpuMs += ThreadCpuMs() - cpu0;
        pausedMs += static_cast<double>(platform::SleptMsOnThisThread() - slept0);
        wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    const double runs = state.iterations() ? static_cast<double>(state.iterations()) : 1;
    state.counters["wall_ms"] = wallMs / runs;
    state.counters["fixed_pauses_ms"] = pausedMs / runs;
    state.counters["own_cpu_ms"] = cpuMs / runs;
    state.counters["own_pct"] = wallMs > 0 ? 100.0 * cpuMs / wallMs : 0;
    state.counters["peer_waits_ms"] = (wallMs - pausedMs - cpuMs) / runs;
}
BENCHMARK(BM_PrepaidPayment)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The sale's call with the notification answered after the argument's
// milliseconds (-1: never, a silent front end past the post's 30 s limit).
void BM_SaleWithLateNotification(benchmark::State& state) {
    Rig rig;
    if (!rig.ok || !rig.pay()) {
        state.SkipWithError("txncore.so did not start or pay");
        return;
    }
    const auto late = state.range(0) < 0 ? 40000ms : std::chrono::milliseconds(state.range(0));
    // The same payment with the notification answered at once: what the late one adds.
    const auto b0 = std::chrono::steady_clock::now();
    if (!rig.pay()) state.SkipWithError("payment failed");
    const double baseMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - b0).count();
    double wallMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.fe.delay("3004", late, 1);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (!rig.pay()) state.SkipWithError("payment failed");
        wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    const double callMs = wallMs / static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["call_ms"] = callMs;
    state.counters["added_wait_ms"] = callMs - baseMs;
    state.counters["notify_limit_ms"] = 61 * 500;
}
BENCHMARK(BM_SaleWithLateNotification)
    ->Arg(100)
    ->Arg(5000)
    ->Arg(-1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
