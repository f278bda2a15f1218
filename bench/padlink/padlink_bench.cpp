// One MAC command (1009 -> 1010) through padlink, and the same request and
// reply bytes exchanged directly on the pseudo-terminal: the physical limit.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "padlink/padlink.h"
#include "padlink/plain_frame.h"
#include "padlink/timing.h"
#include "platform/serial_port.h"
#include "sim/terminal_sim.h"

namespace {

const unsigned char kData[8] = {1, 2, 3, 4, 5, 6, 7, 8};

void BM_PadlinkMacRoundTrip(benchmark::State& state) {
    padlink::SetTimeScale(state.range(0) == 0 ? 1.0 : 0.001);
    sim::TerminalSim pad(sim::Protocol::Plain);
    setenv("SUITE_COM2", pad.devicePath().c_str(), 1);
    if (initcomport(2) != 1) {
        state.SkipWithError("the simulator did not answer 1001");
        return;
    }
    unsigned char mac[16];
    for (auto _ : state) {
        if (sendgetmac(kData, 8, mac) != 1) state.SkipWithError("sendgetmac failed");
    }
    exitcomport();
    padlink::SetTimeScale(1.0);
}
// 0: as shipped (300 ms pause after each write, 300 ms polls); 1: pauses shrunk to 1 ms.
BENCHMARK(BM_PadlinkMacRoundTrip)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

void BM_RawMacRoundTrip(benchmark::State& state) {
    sim::TerminalSim pad(sim::Protocol::Plain);
    setenv("SUITE_COM2", pad.devicePath().c_str(), 1);
    platform::SerialPort port;
    if (port.Open(2) != platform::SerialError::Ok) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    const auto req = padlink::buildPlainFrame("1009", {kData, 8});
    std::uint8_t reply[16];
    for (auto _ : state) {
        std::size_t got = 0;
        (void)port.Write(req.data(), req.size(), std::chrono::milliseconds(1000));
        if (port.Read(reply, sizeof reply, got, std::chrono::milliseconds(1000)) !=
                platform::SerialError::Ok ||
            got != sizeof reply)
            state.SkipWithError("no reply");
    }
}
BENCHMARK(BM_RawMacRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
