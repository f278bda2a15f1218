// The control's MAC command (1009 -> 1010) over the pseudo-terminal beside the
// same bytes exchanged raw, with the protocol's 300 ms pause after the write as
// shipped and cut to 1 ms; and a search of COM1-COM99 with no terminal on any
// of them (target under 1 s).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "hostlink/trade_state.h"
#include "padlink/plain_frame.h"
#include "platform/serial_port.h"
#include "sim/terminal_sim.h"
#include "terminal/terminal_link.h"
#include "terminal/voucher.h"

namespace {

const std::uint8_t kData[8] = {1, 2, 3, 4, 5, 6, 7, 8};

void BM_ControlMac(benchmark::State& state) {
    // range(0): 1 the pause as shipped, 0 cut to 1 ms.
    brisko::SetTerminalTimeScale(state.range(0) ? 1.0 : 1.0 / 300);
    sim::TerminalSim pad(sim::Protocol::Plain);
    setenv("SUITE_COM2", pad.devicePath().c_str(), 1);
    brisko::TradeState trade;
    brisko::TerminalLink link(trade);
    link.sport = std::make_unique<padlink::CSerialPort>();
    if (link.sport->InitPort(nullptr, 2, 9600, 'N', 8, 1, 1, 512) != 1 || link.sport->StartMonitoring() != 1) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    for (auto _ : state)
        if (link.TerminalGetMac(kData, 8) != 1) state.SkipWithError("no MAC");
    brisko::SetTerminalTimeScale(1.0);
}

void BM_RawPtyMac(benchmark::State& state) {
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
    }
}

void BM_ScanWithoutTerminal(benchmark::State& state) {
    for (int n = 1; n <= 99; ++n) setenv(("SUITE_COM" + std::to_string(n)).c_str(), "", 1);
    brisko::TradeState trade;
    brisko::TerminalLink link(trade);
    for (auto _ : state)
        if (link.findcomport() != 0) state.SkipWithError("found a terminal");
}

// A 4 KB voucher template that holds every placeholder, filled as sendeprint3 does.
void BM_FillTemplate(benchmark::State& state) {
    const char* names[] = {"%terminalid%", "%tradetime%", "%cardno%", "%storedvalueno%", "%cardowner%",
                           "%referno%", "%authno%", "%voidauthno%", "%ebalance%", "%jfbalance%", "%tyjfbalance%",
                           "%amount%", "%balance%", "%orderid%", "%voidorderid%", "%ylterm%", "%ylmid%",
                           "%batch%", "%authorization%", "%issuer%", "%acquirer%", "%expired%", "%nowtime%"};
    std::string templ;
    while (templ.size() < 4096)
        for (const char* n : names) templ += std::string("label ") + n + "\\n";
    templ.resize(4096);
    brisko::VoucherFields f;
    f.CardHolderName = "ZHANG SAN";
    f.IssuerName = "ISSUER BANK";
    brisko::TemplateValues v;
    v.voucher = &f;
    v.terminalNo = "12345678";
    v.amount = 123456;
    v.cardNo = "622202*********0123";
    v.tradeTime = "261227101010";
    v.nowTime = "2026-12-27 10:10:10";
    std::size_t out = 0;
    for (auto _ : state) {
        const std::string filled = brisko::FillTemplate(templ, brisko::TemplateForm::Eprint3, v, 10000);
        out = filled.size();
        benchmark::DoNotOptimize(filled.data());
    }
    state.counters["out_bytes"] = static_cast<double>(out);
}

BENCHMARK(BM_FillTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControlMac)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RawPtyMac)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_ScanWithoutTerminal)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
