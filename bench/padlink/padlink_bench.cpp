// One MAC command (1009 -> 1010) through padlink beside the same request and
// reply bytes exchanged raw on the pseudo-terminal, against a simulator that
// answers 0, 50, 150 or 350 ms after padlink's fixed 300 ms pause has ended
// (300 + d ms after the request arrives). padlink may not add more than the
// pause: its wall time should be pause + d, the raw exchange's the same.
// A last pair has the simulator answer at once: the pause alone against the
// physical limit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "padlink/padlink.h"
#include "padlink/plain_frame.h"
#include "padlink/timing.h"
#include "platform/serial_port.h"
#include "sim/terminal_sim.h"

namespace {

using Clock = std::chrono::steady_clock;

const unsigned char kData[8] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr int kPauseMs = 300;  // after each write, as the protocol asks

sim::Script Late(int ms) {
    sim::Script s;
    s.delayMs = ms;
    return s;
}

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Average wall time beside the target, and how far above it.
void Report(benchmark::State& state, double totalMs, int targetMs) {
    const double avg = state.iterations() ? totalMs / static_cast<double>(state.iterations()) : 0;
    state.counters["wall_ms"] = avg;
    state.counters["target_ms"] = targetMs;
    state.counters["over_ms"] = avg - targetMs;
}

// range(0): the answer's delay after the pause; -1: the answer comes at once.
int AnswerAfterRequestMs(const benchmark::State& state) {
    return state.range(0) < 0 ? 0 : kPauseMs + static_cast<int>(state.range(0));
}

void BM_PadlinkMac(benchmark::State& state) {
    padlink::SetTimeScale(1.0);
    sim::TerminalSim pad(sim::Protocol::Plain);
    setenv("SUITE_COM2", pad.devicePath().c_str(), 1);
    if (initcomport(2) != 1) {
        state.SkipWithError("the simulator did not answer 1001");
        return;
    }
    const int late = AnswerAfterRequestMs(state);
    unsigned char mac[16];
    double total = 0;
    for (auto _ : state) {
        pad.script("1009", Late(late));
        const auto t0 = Clock::now();
        if (sendgetmac(kData, 8, mac) != 1) state.SkipWithError("sendgetmac failed");
        total += MsSince(t0);
    }
    exitcomport();
    Report(state, total, std::max(kPauseMs, late));
}

void BM_RawPtyMac(benchmark::State& state) {
    sim::TerminalSim pad(sim::Protocol::Plain);
    setenv("SUITE_COM2", pad.devicePath().c_str(), 1);
    platform::SerialPort port;
    if (port.Open(2) != platform::SerialError::Ok) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    const int late = AnswerAfterRequestMs(state);
    const auto req = padlink::buildPlainFrame("1009", {kData, 8});
    std::uint8_t reply[16];
    double total = 0;
    for (auto _ : state) {
        pad.script("1009", Late(late));
        const auto t0 = Clock::now();
        (void)port.Write(req.data(), req.size(), std::chrono::milliseconds(1000));
        std::size_t have = 0;
        while (have < sizeof reply) {
            std::size_t got = 0;
            if (port.Read(reply + have, sizeof reply - have, got, std::chrono::milliseconds(2000)) !=
                    platform::SerialError::Ok ||
                got == 0) {
                state.SkipWithError("no reply");
                break;
            }
            have += got;
        }
        total += MsSince(t0);
    }
    Report(state, total, late);
}

// Registered pairwise so that each delay prints padlink and raw side by side.
const int kRegistered = [] {
    for (int d : {0, 50, 150, 350, -1}) {
        const std::string tag = d < 0 ? "at_once" : "after_pause_" + std::to_string(d) + "ms";
        benchmark::RegisterBenchmark(("PadlinkMac/" + tag).c_str(), BM_PadlinkMac)
            ->Arg(d)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark(("RawPtyMac/" + tag).c_str(), BM_RawPtyMac)
            ->Arg(d)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
    }
    return 0;
}();

}  // namespace
