// One prepaid purchase and one logistics recharge end to end at the real
// pauses, the terminal and the hosts in processes of their own: the wall time
// of each step by the status line, and the control's CPU time against the wall.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "control/tellix_ctrl.h"
#include "hostlink/host_link.h"
#include "hostlink/ter_params.h"
#include "platform/text.h"
#include "prepaidlink/prepaid_messages.h"
#include "testkit/temp_dir.h"
#include "txncore/local_param_db.h"
#include "txncore/utilities.h"

namespace {

using Clock = std::chrono::steady_clock;

// A simulator program; its first line of output names its port.
class Peer {
public:
    explicit Peer(std::vector<std::string> args, bool tellsPort = true) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            if (tellsPort) {
                dup2(out[1], 1);
            } else {
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, 1);
            }
            close(out[0]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        if (!tellsPort) {
            close(out[0]);
            return;
        }
        FILE* f = fdopen(out[0], "r");
        char line[256] = {};
        if (f && std::fgets(line, sizeof line, f)) first_ = line;
        if (f) std::fclose(f);
    }
    ~Peer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::uint16_t port() const {
        const auto colon = first_.rfind(':');
        return colon == std::string::npos ? 0
                                          : static_cast<std::uint16_t>(std::stoi(first_.substr(colon + 1)));
    }

private:
    pid_t pid_ = -1;
    std::string first_;
};

struct Terminal {
    testkit::TempDir dir{"briskoctrl_prepaid"};
    std::vector<std::unique_ptr<testkit::ScopedEnv>> env;
    std::unique_ptr<Peer> pad;
    Terminal() {
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
        env.push_back(std::make_unique<testkit::ScopedEnv>("XDG_RUNTIME_DIR", dir.str()));
        for (int n = 2; n <= 99; ++n)
            env.push_back(std::make_unique<testkit::ScopedEnv>("SUITE_COM" + std::to_string(n), ""));
        const std::string pathFile = (dir.path() / "pad").string();
        pad = std::make_unique<Peer>(
            std::vector<std::string>{TERMINAL_SIM, "--key-material", "12345678", "--path-file", pathFile},
            false);
        for (int i = 0;
             i < 100 && (!std::filesystem::exists(pathFile) || std::filesystem::file_size(pathFile) == 0);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream in(pathFile);
        std::string path;
        std::getline(in, path);
        env.push_back(std::make_unique<testkit::ScopedEnv>("SUITE_COM1", path));
    }
    void seed(const char* name, const std::string& value) {
        txncore::CLocalParamDb db(txncore::StoreForm::CashierControl);
        if (db.Open((dir.path() / "brisko.sqlite").string()) == 0)
            brisko::WriteTerParam(&db, name, value.c_str());
    }
};

// Runs one trade of the order and reports the wall time between the status
// lines named, the whole trade's and the control's CPU share.
struct Step {
    const char* name;
    const char* from;  // the status line it starts at; null: the first paint
    const char* to;    // the one it ends at; null: the trade's end
};

void RunTrade(benchmark::State& state, Terminal& t, const std::string& order,
              const std::vector<Step>& steps) {
    std::vector<double> sums(steps.size());
    double cpuShare = 0;
    for (auto _ : state) {
        brisko::CtellixCtrl ctrl({}, t.dir.path());
        ctrl.SetCaption(order);
        rusage r0{};
        getrusage(RUSAGE_SELF, &r0);
        const auto t0 = Clock::now();
        ctrl.OnDraw(nullptr, 0, 0, 0);
        std::map<std::string, Clock::time_point> seen;
        while (ctrl.m_bThreadAlive == 0 && Clock::now() - t0 < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        while (ctrl.m_bThreadAlive != 0) {
            seen.emplace(platform::Utf16ToGbk(ctrl.StatusTextNow()).text, Clock::now());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto t1 = Clock::now();
        rusage r1{};
        getrusage(RUSAGE_SELF, &r1);
        const double wall = std::chrono::duration<double>(t1 - t0).count();
        const auto secs = [](const timeval& v) { return double(v.tv_sec) + double(v.tv_usec) / 1e6; };
        const double cpu = secs(r1.ru_utime) - secs(r0.ru_utime) + secs(r1.ru_stime) - secs(r0.ru_stime);
        cpuShare += 100.0 * cpu / wall;
        state.SetIterationTime(wall);
        if (ctrl.term.TradeSucceeded != 1) state.SkipWithError("the trade did not succeed");
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const auto a = steps[i].from ? seen.find(steps[i].from) : seen.end();
            const auto b = steps[i].to ? seen.find(steps[i].to) : seen.end();
            const Clock::time_point ta = steps[i].from ? (a == seen.end() ? t1 : a->second) : t0;
            const Clock::time_point tb = steps[i].to ? (b == seen.end() ? t1 : b->second) : t1;
            sums[i] += std::chrono::duration<double, std::milli>(tb - ta).count();
        }
        ctrl.OnClose();
    }
    const double n = double(state.iterations());
    state.counters["control_cpu_pct"] = cpuShare / n;
    for (std::size_t i = 0; i < steps.size(); ++i)
        state.counters[std::string(steps[i].name) + "_ms"] = sums[i] / n;
}

// 0 card and PIN, the prepaid host on its fixed port.
void PrepaidPurchase(benchmark::State& state) {
    Terminal t;
    Peer front(
        {BANKHOST_SIM, "--port", "7099", "--keys", std::string(32, '0'), "--iso-key", "2E71B409C35A86FD"});
    if (front.port() != 7099) {
        state.SkipWithError("port 7099 is taken");
        return;
    }
    t.seed(brisko::kIsoEnvelopeKeyParam, "2E71B409C35A86FD");
    RunTrade(state, t,
             "123456789012345|ORD001|100|100|127.0.0.1|7099|http://shop/r?| | | |0| |0021| | | | |n|v| | |m| "
             "| | |0|",
             {{"start_signon", nullptr, "请刷卡"},
              {"card", "请刷卡", "请输入密码"},
              {"pin", "请输入密码", "正在交易，请稍等"},
              {"host", "正在交易，请稍等", "交易成功，正在打印"},
              {"voucher", "交易成功，正在打印", nullptr}});
}
BENCHMARK(PrepaidPurchase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Cash onto a keyed member card: the sign-on host's bank sign-on, then the logistics host.
void LogisticsRecharge(benchmark::State& state) {
    Terminal t;
    Peer signOn({BANKHOST_SIM, "--port", "6768", "--keys", std::string(32, '0')});
    Peer logistics({BANKHOST_SIM, "--logistics"});
    if (signOn.port() != 6768 || logistics.port() == 0) {
        state.SkipWithError("port 6768 is taken");
        return;
    }
    t.seed(brisko::kSignOnHostParam, "127.0.0.1");
    t.seed("Integrate_sign", "1");
    RunTrade(state, t,
             "123456789012345|ORD001|100|300|127.0.0.1|" + std::to_string(logistics.port()) +
                 "|http://shop/r?| | | |0| |0012| | | | |n|v| | |m| | | |0|",
             {{"start_signons", nullptr, "正在交易，请稍等"},
              {"host", "正在交易，请稍等", "交易成功，正在打印"},
              {"voucher", "交易成功，正在打印", nullptr}});
}
BENCHMARK(LogisticsRecharge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
