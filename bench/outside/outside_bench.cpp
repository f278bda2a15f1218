// The outside cashier's card read and the kiosk's keypad, each against what it
// waits for:
// - the delay from a change of the caller's amount text to the restarted read
//   (a reader that stops as soon as it is told, so only the watch is measured);
// - the delay from a key event's last byte on the module's line to the key
//   posted to the keypad window (ESAM.so and the module simulator on a pty).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "fake_host.h"
#include "outside/card_read.h"
#include "outside/kiosk.h"
#include "platform/module.h"
#include "sim/kiosk_sim.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The card road's test host with its pauses as shipped.
class RealPauses : public saletest::FakeHost {
public:
    void sleepMs(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    std::uint32_t pauseMs(std::uint32_t ms) override { return ms; }
};

// Reads that run until cancelled; each start is stamped.
struct Reads {
    std::mutex m;
    std::condition_variable cv;
    int started = 0;
    Clock::time_point lastStart;
    std::int64_t lastAmount = 0;
};

void BM_AmountChangeToRestartedRead(benchmark::State& state) {
    RealPauses host;
    txncore::TxnOrderRecord order;
    txncore::TermIdentityEx id{};
    txncore::SaleContext ctx;
    Reads reads;
    const txncore::outside::CardReader reader = [&](txncore::sale::CardReadJob& job, const std::atomic<int>& cancel) {
        {
            std::lock_guard<std::mutex> g(reads.m);
            ++reads.started;
            reads.lastStart = Clock::now();
            reads.lastAmount = job.amount;
        }
        reads.cv.notify_all();
        while (cancel.load() != 255) std::this_thread::sleep_for(200us);
        job.result.store(-6);
    };
    char amount[16] = "1000";
    std::thread watcher([&] {
        (void)txncore::outside::ReadCardWatchingAmount(host, order, id, ctx, amount, reader);
    });
    auto waitFor = [&](int n) {
        std::unique_lock<std::mutex> g(reads.m);
        reads.cv.wait_for(g, 5s, [&] { return reads.started >= n; });
        return reads.started >= n;
    };
    if (!waitFor(1)) state.SkipWithError("no first read");
    int n = 1;
    for (auto _ : state) {
        std::this_thread::sleep_for(150ms);  // past the pause after a read starts
        const char* next = (n % 2) ? "2000" : "1000";
        const auto t0 = Clock::now();
        for (int i = 0; i < 4; ++i) __atomic_store_n(amount + i, next[i], __ATOMIC_RELAXED);
        if (!waitFor(++n)) {
            state.SkipWithError("no restart");
            break;
        }
        std::lock_guard<std::mutex> g(reads.m);
        state.SetIterationTime(std::chrono::duration<double>(reads.lastStart - t0).count());
    }
    __atomic_store_n(amount + 1, '\0', __ATOMIC_RELAXED);
    __atomic_store_n(amount, '0', __ATOMIC_RELAXED);  // "0" ends the read
    watcher.join();
}
BENCHMARK(BM_AmountChangeToRestartedRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_KeypadEventToPostedKey(benchmark::State& state) {
    sim::KioskModuleSim module;
    setenv("SUITE_COM5", module.devicePath().c_str(), 1);
    platform::Module esam;
    if (esam.Load(std::filesystem::path(SUITE_BIN_DIR) / "ESAM.so") != platform::ModuleError::Ok) {
        state.SkipWithError("ESAM.so not built");
        return;
    }
    txncore::outside::KioskKits kits;
    kits.ESAM_Open = esam.FindAs<EsamOpenFn>("ESAM_Open");
    kits.ESAM_GetPIN = esam.FindAs<EsamGetPinFn>("ESAM_GetPIN");
    if (kits.ESAM_Open("\\\\.\\COM5", 57600) != 0) {
        state.SkipWithError("no module on COM5");
        return;
    }
    txncore::outside::KioskWorkKeys keys;
    saletest::FakeHost host;
    std::vector<Clock::time_point> posted;
    std::mutex m;
    txncore::outside::KioskContext k{kits, keys, [&](int) {
                                         std::lock_guard<std::mutex> g(m);
                                         posted.push_back(Clock::now());
                                     }};
    for (auto _ : state) {
        std::vector<sim::KeyStroke> strokes;
        for (int i = 0; i < 6; ++i) strokes.push_back({20, sim::KioskKey::Digit, char('0' + i)});
        strokes.push_back({20, sim::KioskKey::Enter});
        module.script(strokes);
        posted.clear();
        std::uint8_t block[8];
        if (txncore::outside::KioskPinEntry(host, k, block) != 0) {
            state.SkipWithError("entry failed");
            break;
        }
        const auto sent = module.keysSentAt();
        std::lock_guard<std::mutex> g(m);
        double worst = 0;
        for (std::size_t i = 0; i < sent.size() && i < posted.size(); ++i)
            worst = std::max(worst, std::chrono::duration<double>(posted[i] - sent[i]).count());
        state.SetIterationTime(worst);  // the slowest of the entry's seven keys
    }
    if (auto close = esam.FindAs<EsamCloseFn>("ESAM_Close")) close();
}
BENCHMARK(BM_KeypadEventToPostedKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
