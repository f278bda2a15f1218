// build/bench/bind_bench
//
// BM_BindClickToConfigIni/<ms>: the binding's steps from the OK command up to
// config.ini written (the follow-ups after it are the sign-in's), against the
// simulator in this process answering after <ms> milliseconds (0: at once). "own_share" is the part of the
// wall time that is not the exchanges themselves: the same request bodies
// posted again, one after the other, give the exchanges' time. "own_cpu_share"
// is the binding thread's own processor time over the wall time (the rest is
// waiting: on the peer, and on the store's synced commits of the diagnostic
// rows and the serial number).
//
// BM_LockScreenShown: the lock screen's window made, laid out, shown and painted.
#include <benchmark/benchmark.h>

#include "platform/file_sync.h"
#include "sync_count.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "base/background_requests.h"
#include "base/function_lists.h"
#include "base/hint_box.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "bind/lock_screen.h"
#include "bind/terminal_binding.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "platform/ui/app.h"
#include "platform/ui/testing.h"
#include "bench/pair.h"
#include "sim/frontend_server.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;

using bench::ThreadCpuSeconds;

namespace {

struct StopAtConfigIni : bind::BindPrompts {
    void Hint(const std::string&, int) override {}
    bool Confirm(const std::string&) override { return true; }
    bool AskYesNo(const std::string&) override { return true; }
    void RunDataDownload() override {}
};

void BM_BindClickToConfigIni(benchmark::State& state) {
    testkit::TempDir dir{"bind-bench"};
    clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
    {
        CClientDb db;  // made by the start-up of an installed program: the diagnostic rows are stored
        db.Open(dir.str() + "/client.db");
        db.CreateTablesIfMissing("buginfo");
    }
    std::filesystem::create_directories(dir.path() / "log");
    dir.write("config.xml", "<Info>\r\n</Info>\r\n");
    sim::FrontEndServer fe;
    if (state.range(0) > 0) fe.script("*", sim::Delay{std::chrono::milliseconds(state.range(0))});
    HostContext host;
    host.m_strAppDir = dir.str() + "/";
    host.m_strUrl = fe.url();
    g_pubdata = &host;
    SetHintBoxHandler([](const std::string&, HintKind) {});
    bind::TerminalBinding::SetVolumeSerialOverride([] { return 0x1A2B3C4Du; });

    bind::BindFields f;
    f.userName = "cashier";
    f.password = "123456";
    f.webId = "898440153990001";
    f.termNo = "43904110";
    f.agreement = true;
    StopAtConfigIni prompts;
    double wall = 0, exchanges = 0, cpu = 0;
    const std::uint64_t syncs = benchsyncs::Syncs();
    for (auto _ : state) {
        fe.clearRequests();
        bind::BindServices services;
        Clock::time_point reached;
        double cpuAtReached = 0;
        services.loadT0Info = [&reached, &cpuAtReached] {
            reached = Clock::now();
            cpuAtReached = ThreadCpuSeconds();
        };
        bind::TerminalBinding binding(prompts, services, false);
        const double cpuStart = ThreadCpuSeconds();
        const auto start = Clock::now();
        // Timed up to the T+0 step, the last before config.ini, plus one write of
        // the file; the follow-ups after it run untimed.
        binding.Bind(f);
        const auto iniStart = Clock::now();
        bind::WriteOwnerOnlyFile(bind::ConfigIniPath(host.m_strAppDir), "x");
        const auto iniTime = Clock::now() - iniStart;
        const double seconds = std::chrono::duration<double>(reached - start + iniTime).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        cpu += cpuAtReached - cpuStart + std::chrono::duration<double>(iniTime).count();
        // The exchanges before config.ini: 8000 and 7019, posted again.
        for (const auto& r : fe.requests()) {
            if (r.transType != "8000" && r.transType != "7019") continue;
            std::string reply;
            char error[kHttpErrorTextSize] = {};
            const auto t = Clock::now();
            HttpPostJson(fe.url(), r.body, reply, error, 10);
            exchanges += std::chrono::duration<double>(Clock::now() - t).count();
        }
        ClearFunctionLists();
        WaitForBackgroundRequests();  // the action report of this binding, before the next
    }
    state.counters["own_share"] = wall > 0 ? (wall - exchanges) / wall : 0;
    state.counters["own_cpu_share"] = wall > 0 ? cpu / wall : 0;
    state.counters["exchanges_ms"] = 1000 * exchanges / double(state.iterations());
    FlushBugInfo();  // the diagnostic rows, before the folder goes
    platform::reg::FlushKeys();
    state.counters["syncs_per_bind"] = double(benchsyncs::Syncs() - syncs) / double(state.iterations());
    SetHintBoxHandler(nullptr);
    bind::TerminalBinding::SetVolumeSerialOverride(nullptr);
    g_pubdata = nullptr;
}
BENCHMARK(BM_BindClickToConfigIni)
    ->Arg(0)
    ->Arg(20)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_LockScreenShown(benchmark::State& state) {
    ui::InitUi();
    testkit::TempDir dir{"lock-bench"};
    HostContext host;
    host.m_strAppDir = dir.str() + "/";
    host.m_strUserId = "cashier";
    g_pubdata = &host;
    ui::Window main;
    main.Create("main", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 879, 599}, nullptr);
    for (auto _ : state) {
        CCLockScreen lock(&main);
        lock.ShowLock(0);
        lock.UpdateWindow();
        benchmark::DoNotOptimize(ui::testing::Render(lock.GetSafeHwnd()));
        state.PauseTiming();
        lock.DestroyWindow();
        ui::PumpMessages();
        state.ResumeTiming();
    }
    g_pubdata = nullptr;
}
BENCHMARK(BM_LockScreenShown)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
