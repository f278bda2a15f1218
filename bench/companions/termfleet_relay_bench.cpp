/*
 * Measures the terminal frame codec alone and then a full relay exchange, with a simulated
 * terminal on one side and a simulated server on the other. The exchange needs two helper threads:
 * one plays the terminal's part by answering its 2001 frames, the other runs the relay. The
 * environment is set first, then the relay is started, and timing begins only once its opened hook
 * has fired.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "sim/terminal_sim.h"
#include "sim/tms_relay_server.h"
#include "termfleet/tms_relay.h"

namespace {

using termfleet::Bytes;

// The result is dereferenced unchecked, so the text must be of a length that WrapTerminalFrame
// accepts.
Bytes wrapped(const std::string& s) {
    return *termfleet::WrapTerminalFrame(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Frame codec alone.
void BM_WrapUnwrap(benchmark::State& state) {
    const std::string data(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        const Bytes f = wrapped(data);
        benchmark::DoNotOptimize(termfleet::UnwrapTerminalFrame(f));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WrapUnwrap)->Arg(16)->Arg(1024)->Arg(2998);

// One relayed exchange: terminal frame -> server -> answer -> terminal.
void BM_RelayRoundTrip(benchmark::State& state) {
    sim::TerminalSim terminal(sim::Protocol::Plain);
    sim::TmsRelayServer tms;
    // Only the first port names a device; the rest are set empty, which also overrides values
    // inherited from the shell.
    for (int n = 1; n <= termfleet::kLastComPort; ++n)
        setenv(("SUITE_COM" + std::to_string(n)).c_str(), n == 1 ? terminal.devicePath().c_str() : "", 1);
    setenv("SUITE_PORT_LOCK_NAME", ("TERMFLEET_BENCH_" + std::to_string(std::rand())).c_str(), 1);
    std::atomic<bool> stop{false};
    std::thread prober([&] {
        std::size_t answered = 0;
        while (!stop) {
            // Counting the answers gives each 2001 frame one reply, however often the loop sees
            // it.
            if (terminal.framesWith("2001").size() > answered) {
                ++answered;
                terminal.sendRaw({0x06, 0x00, '2', '0', '0', '2', '0', '0'});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const std::string dir = "/tmp/termfleet_bench_" + std::to_string(std::rand());
    std::filesystem::create_directories(dir);
    termfleet::TmsStore store{std::filesystem::path(dir)};
    termfleet::TmsRelay relay(store, {});
    std::atomic<bool> opened{false};
    relay.terminal().SetRelayOpenedHook([&] { opened = true; });
    std::thread worker([&] { (void)relay.RunTerminalUpdate({"127.0.0.1", tms.port()}); });
    while (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const std::string data(static_cast<std::size_t>(state.range(0)), 'd');
    const Bytes answer = wrapped("ok:" + data);
    for (auto _ : state) {
        terminal.clear();
        terminal.sendRaw(wrapped(data));
        for (;;) {
            const Bytes raw = terminal.rawReceived();
            // Searched for rather than compared, since the bytes received may hold other frames or
            // only part of this one.
            if (std::search(raw.begin(), raw.end(), answer.begin(), answer.end()) != raw.end()) break;
            std::this_thread::yield();
        }
    }
    terminal.sendRaw({0x02, 0xAB, 0xCD});
    // The relay is joined while the prober still answers; only then is the prober stopped.
    worker.join();
    stop = true;
    prober.join();
    std::filesystem::remove_all(dir);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RelayRoundTrip)->Arg(16)->Arg(1024)->Arg(2998)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
