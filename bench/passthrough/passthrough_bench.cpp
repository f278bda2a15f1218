// The pass-through engine against peers that answer at once: the terminal's
// pass-through command returns its next scripted answer in this process, the
// front end is the simulator (its reply built in this process, or served over
// loopback HTTP through the core's posting). Per cycle: one command and one
// 4001 relay, so the time is our packet, hexadecimal, JSON and answer work
// (plus the simulator building its answer).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "fake_posp_host.h"
#include "passthrough/engine.h"
#include "txncore/frontend.h"
#include "txncore/session.h"

namespace {

using namespace txncore;
using namespace txncore::posp;

void Script(pospt::FakePospHost& t, int cycles) {
    t.answers.clear();
    for (int i = 0; i < cycles; ++i) {
        pospt::Answer a;
        a.control = 2;
        a.data = std::string(256, '\x5A');
        t.answers.push_back(a);
    }
}

void OverLoopback(pospt::FakePospHost& t) {
    t.quiet.poster = [](int timeout, const std::string& url, const std::string& body, std::string& reply) {
        return PostToFrontEnd(timeout, url.c_str(), body.c_str(), reply);
    };
}

// A void: no card read, so the cycles alone are timed.
PospTxnRecord Record(const std::string& url) {
    return pospt::Record("15", url);
}

const char kOrder[] = "Z00000061VN1N1N0";

void RunCycles(benchmark::State& state, bool inProcess) {
    static sim::FrontEndServer fe;
    pospt::FakePospHost t;
    if (!inProcess) OverLoopback(t);
    char block[kResultBlockSize];
    for (auto _ : state) {
        PospTxnRecord rec = Record(fe.url());
        rec.orderNo = kOrder;
        rec.resultBlock = block;
        Script(t, static_cast<int>(state.range(0)));
        if (RunPospPassThrough(t, rec) != kRunOk) state.SkipWithError("the run failed");
    }
    state.counters["cycles_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
    state.counters["us_per_cycle"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RunLoopInProcess(benchmark::State& state) {
    RunCycles(state, true);
}
BENCHMARK(BM_RunLoopInProcess)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_RunLoopOverLoopback(benchmark::State& state) {
    RunCycles(state, false);
}
BENCHMARK(BM_RunLoopOverLoopback)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A run of three cycles whose terminal takes 300 ms per command and whose
// front end answers each relay after 200 ms: a watcher tries the posting lock
// every millisecond and adds up how long it found it taken.
void BM_PostingLockDuringASlowRelay(benchmark::State& state) {
    static sim::FrontEndServer fe;
    fe.script("4001", sim::Delay{std::chrono::milliseconds(200)});
    pospt::FakePospHost t;
    OverLoopback(t);
    t.onCommand = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
    double heldMs = 0, runMs = 0;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<long> held{0};
        std::thread watcher([&] {
            while (!stop) {
                if (PostingLock().try_lock()) {
                    PostingLock().unlock();
                } else {
                    ++held;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        PospTxnRecord rec = Record(fe.url());
        rec.orderNo = kOrder;
        Script(t, 3);
        const auto start = std::chrono::steady_clock::now();
        if (RunPospPassThrough(t, rec) != kRunOk) state.SkipWithError("the run failed");
        runMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        stop = true;
        watcher.join();
        heldMs += static_cast<double>(held.load());  // about one sample per millisecond
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["run_ms"] = runMs / n;
    state.counters["lock_held_ms"] = heldMs / n;
    state.counters["terminal_wait_ms"] = 4 * 300.0;
    state.counters["server_wait_ms"] = 3 * 200.0;
}
BENCHMARK(BM_PostingLockDuringASlowRelay)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

