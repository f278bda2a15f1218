// One bank-card sale end to end, plain and full-encryption, with the pad and
// the front end in processes of their own: the wall time, the time of each
// step, and the control's own CPU time (this process's) against the wall.
#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "control/tellix_ctrl.h"
#include "hostlink/host_link.h"
#include "hostlink/ter_params.h"
#include "platform/process.h"
#include "testkit/temp_dir.h"
#include "txncore/local_param_db.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keys of the benchmark's own simulators (test data).
const char* const kEnvelopeKey = "9D3F6A21C84E0B57D2E6193A8F4C7B05";
const char* const kFullKey = "6B2E91D4C7035FA8E1490B6D23C87A5F";

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::string WaitForLine(const std::filesystem::path& file) {
    std::string line;
    for (int i = 0; i < 500 && line.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream(file) >> line;
    }
    return line;
}

// The pad and the front end, each a process; a store of their own beside them.
struct Peers {
    testkit::TempDir dir{"briskoctrl_sale"};
    platform::Process pad, host;
    std::string padPath;
    int port = 0;
    explicit Peers(bool full) {
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", dir.str().c_str(), 1);
        const std::string bin = SUITE_BIN_DIR;
        std::vector<std::string> padArgs{"--plain", "--key-material", "12345678", "--path-file",
                                         (dir.path() / "pad").string()};
        std::vector<std::string> hostArgs{"--port", "0", "--keys", kEnvelopeKey, "--port-file",
                                          (dir.path() / "port").string()};
        if (full) {
            padArgs.insert(padArgs.end(), {"--full-key", kFullKey});
            hostArgs.insert(hostArgs.end(), {"--full-key", kFullKey});
        }
        // Their lines stay off the bench's own output; they are told when a start fails.
        if (pad.StartCapturingOutput(bin + "/terminal_sim", padArgs) != platform::ProcessError::Ok ||
            host.StartCapturingOutput(bin + "/bankhost_sim", hostArgs) != platform::ProcessError::Ok)
            return;
        padPath = WaitForLine(dir.path() / "pad");
        port = std::atoi(WaitForLine(dir.path() / "port").c_str());
        for (int n = 1; n <= 99; ++n) setenv(("SUITE_COM" + std::to_string(n)).c_str(), "", 1);
        setenv("SUITE_COM5", padPath.c_str(), 1);
        txncore::CLocalParamDb db(txncore::StoreForm::CashierControl);
        if (db.Open((dir.path() / "brisko.sqlite").string()) == 0)
            brisko::WriteTerParam(&db, brisko::kHostEnvelopeKeyParam, kEnvelopeKey);
    }
    ~Peers() {
        pad.Kill();
        host.Kill();
    }
    bool ready() const { return !padPath.empty() && port > 0; }
    std::string output() { return pad.ReadOutput() + host.ReadOutput(); }
    std::string order(bool full) const {
        return std::string("123456789012345|ORD001|12345|0|127.0.0.1|") + std::to_string(port) +
               "|http://shop/r?|商户一| | |0|TPL:%referno%|0021| | | | |note|V001|%orderid%| |" +
               (full ? "A7B3C9D1" : "MAC1") + "| | | |0|";
    }
};

// The status lines that open each step, in order; the trade's end is the navigation.
const char16_t* const kPlainMarks[] = {u"请刷卡", u"请输入密码", u"正在交易，请稍等", u"交易成功，正在打印",
                                       u"打印成功"};
const char16_t* const kFullMarks[] = {u"请刷卡", u"请输入密码", u"正在交易，请稍等", u"正在检查交易,请耐心等待",
                                      u"打印成功"};
const char* const kStepNames[] = {"start_ms", "card_ms", "pin_ms", "host_ms", "print_ms", "end_ms"};

void Sale(benchmark::State& state, bool full) {
    Peers peers(full);
    if (!peers.ready()) {
        const std::string why = "the simulators did not start: " + peers.output();
        state.SkipWithError(why.c_str());
        return;
    }
    const auto& marks = full ? kFullMarks : kPlainMarks;
    double steps[6] = {};
    double cpuShare = 0;
    bool ok = true;
    std::string lastOutput;
    for (auto _ : state) {
        std::atomic<bool> navigated{false}, invalidated{false};
        std::string url;
        brisko::CtrlSite site{[&](const std::string& u, int) {
                                  url = u;
                                  navigated = true;
                              },
                              [&] { invalidated = true; }};
        brisko::CtellixCtrl ctrl(site, peers.dir.path());
        ctrl.OnSetClientSite(true);
        ctrl.SetCaption(peers.order(full));
        Clock::time_point seen[6];
        std::size_t next = 0;
        const double cpu0 = CpuSeconds();
        const auto t0 = Clock::now();
        ctrl.OnDraw(nullptr, 0, 0, 0);
        while (!navigated && Clock::now() - t0 < std::chrono::seconds(60)) {
            if (invalidated.exchange(false)) ctrl.OnDraw(nullptr, 0, 0, 0);
            if (next < 5 && ctrl.StatusTextNow() == marks[next]) seen[next++] = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const auto t1 = Clock::now();
        const double wall = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(wall);
        cpuShare += (CpuSeconds() - cpu0) / wall;
        ok = ok && navigated && url.find("result=success") != std::string::npos && next == 5;
        Clock::time_point prev = t0;
        for (std::size_t i = 0; i < 6; ++i) {
            const Clock::time_point at = i < next ? seen[i] : t1;
            steps[i] += std::chrono::duration<double, std::milli>(at - prev).count();
            prev = at;
        }
        ctrl.OnClose();
        const std::string told = peers.output();  // emptied each sale, so the pipes never fill
        if (!told.empty()) lastOutput = told;
    }
    if (!ok) {
        const std::string why = "a sale did not go through all its steps to success; the simulators said: " + lastOutput;
        state.SkipWithError(why.c_str());
    }
    const double n = double(state.iterations());
    state.counters["cpu_share_pct"] = 100 * cpuShare / n;
    for (std::size_t i = 0; i < 6; ++i) state.counters[kStepNames[i]] = steps[i] / n;
}

void PlainSale(benchmark::State& state) {
    Sale(state, false);
}
void FullEncryptionSale(benchmark::State& state) {
    Sale(state, true);
}

}  // namespace

BENCHMARK(PlainSale)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FullEncryptionSale)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
