// The pass-through engine against peers that answer at once: the terminal's
// pass-through command returns its next scripted answer in this process, the
// front end is the simulator (its reply built in this process, or served over
// loopback HTTP through the core's posting). Per cycle: one command and one
// 4001 relay, so the time is our packet, hexadecimal, JSON and answer work
// (plus the simulator building its answer).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "passthrough/engine.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"
#include "sim/passthrough_replies.h"
#include "txncore/frontend.h"
#include "txncore/session.h"

namespace {

using namespace txncore;
using namespace txncore::posp;

// The card road's host with nothing behind it but the posting.
class QuietHost final : public sale::SaleHost {
public:
    bool inProcess = true;
    const sale::PadApi& pad() override { return api_; }
    int post(int timeoutSeconds, const std::string& url, const std::string& body, std::string& reply) override {
        if (!inProcess) return PostToFrontEnd(timeoutSeconds, url.c_str(), body.c_str(), reply);
        const auto m = sim::parseJson(body);
        if (!m) return -5;
        reply = sim::writeJson(sim::reply4001(*m));
        return 1;
    }
    std::string sealEnvelope(const std::string& json) override { return json; }
    int openEnvelope(const std::string& text, std::string& json) override { return json = text, 1; }
    std::string nextSerialNo() override { return std::to_string(100000 + (++serial_ % 900000)); }
    std::string hardVersion() override { return "HW1"; }
    std::string softVersion() override { return "SW1"; }
    void log(const std::string&, const char*) override {}
    void progress(const std::string&) override {}
    void showCardNumber(const std::string&) override {}
    std::string readParam(const char* name) override { return std::strcmp(name, "ApFte_2_8") == 0 ? "Z1" : ""; }
    void writeParam(const char*, const std::string&) override {}
    void addIcResult(const std::string&, const std::string&, const std::string&) override {}
    std::string findCardType(const std::string&) override { return {}; }
    void sleepMs(std::uint32_t) override {}
    std::uint32_t tickCount() override { return 123456; }
    platform::CalendarTime localNow() override { return {2026, 12, 0, 27, 10, 0, 0, 0}; }
    platform::CalendarTime utcNow() override { return localNow(); }
    void setFlowState(int) override {}
    void resetPayError(SaleContext&) override {}
    void publishError(const TxnOrderRecord&, const SaleContext&) override {}
    void preflight() override {}
    void parseSysParams(const std::u16string&, TxnOrderRecord&) override {}
    int connectTerminal(TxnOrderRecord&, TermIdentityEx&, SaleContext&) override { return 1; }
    void exitComPort() override {}
    void resetTermTxnResult(TermTxnResult&) override {}
    void publishReplyError(const TxnOrderRecord&, const TermTxnResult&) override {}

private:
    sale::PadApi api_;
    int serial_ = 0;
};

// A terminal that runs `cycles` relays, then ends with UnionPay success.
class ScriptedTerminal final : public PospHost {
public:
    QuietHost quiet;
    int cycles = 1;
    int left = 0;
    std::chrono::milliseconds commandDelay{0};
    std::string data = std::string(256, '\x5A');

    sale::SaleHost& base() override { return quiet; }
    int passThrough(const PassThroughRequest& req, PassThroughReply& rep) override {
        if (commandDelay.count()) std::this_thread::sleep_for(commandDelay);
        rep.transCode = req.transCode;
        rep.orderNo = req.orderNo;
        rep.cupMerchantNo = "898310048161234";
        rep.cupTerminalNo = "10000001";
        rep.cupResponse = "00";
        rep.referenceNo = "REF000000001";
        if (left-- > 0) {
            rep.passControl = 2;
            rep.message = data;
        } else {
            rep.passControl = 3;
            rep.message.clear();
        }
        rep.messageLength = static_cast<std::int32_t>(rep.message.size());
        return 0;
    }
    int getTrack(const char*, const char*, const unsigned char*, const char*, char*, char*, char*,
                 char* cardNo) override {
        std::strcpy(cardNo, "6222021234567890123");
        return 1;
    }
    int print(const PassThroughRequest&, PassThroughReply&) override { return 1; }
    int beep(int) override { return 1; }
    int connectIcTerminal(TermIdentityEx&) override { return 1; }
    void exitComPort() override {}
    void preflight() override {}
    void setFlowState(int) override {}
    void setPayError(int, const std::string&, const std::string&, const std::string&) override {}
};

PospTxnRecord Record(const std::string& url) {
    PospTxnRecord r;
    r.institutionNo = "00000000";
    r.terminalNo = "12345678";
    r.merchantNo = "898440153990001";
    r.frontEndUrl = url;
    r.user = "cashier";
    r.businessCode = "B2&2";
    r.transCode = "15";  // a void: no card read, so the cycles alone are timed
    r.amount = "000000001234";
    r.currency = "156";
    r.orderText = "{\"OrderNo\":\"Z00000061VN1N1N0\"}";
    return r;
}

const char kOrder[] = "Z00000061VN1N1N0";

void RunCycles(benchmark::State& state, bool inProcess) {
    static sim::FrontEndServer fe;
    ScriptedTerminal t;
    t.quiet.inProcess = inProcess;
    t.cycles = static_cast<int>(state.range(0));
    char block[kResultBlockSize];
    for (auto _ : state) {
        PospTxnRecord rec = Record(fe.url());
        rec.orderNo = kOrder;
        rec.resultBlock = block;
        t.left = t.cycles;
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
    ScriptedTerminal t;
    t.quiet.inProcess = false;
    t.cycles = 3;
    t.commandDelay = std::chrono::milliseconds(300);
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
        t.left = t.cycles;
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

