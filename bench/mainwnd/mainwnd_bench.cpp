// The main window's own costs: WM_HOST_OPENMODULE code 1 to the quick cashier's
// ShowDlg, cold (the library loaded and bound, the setters sent) and warm (only
// MERCHAN and the Show), and a full repaint of the 877 x 599 window.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "base/host_context.h"
#include "base/module_dir.h"
#include "mainwnd/main_frame.h"
#include "platform/ui/app.h"
#include "sim/stub_txncore.h"

namespace fs = std::filesystem;

namespace {

struct Bench {
    fs::path dir;
    HostContext ctx;
    platform::Module txn;
    platform::Event event{platform::Event::Reset::Manual, true};
    std::vector<MenuEntry> top, sub;
    PayWayList payWays{"6", "9", "8"};
    std::unique_ptr<sim::StubTxnCore> core;
    std::unique_ptr<CMainFrame> frame;

    Bench() {
        setenv("HOST_STUB_NO_MODAL", "1", 1);
        platform::ui::InitUi();
        std::random_device rd;
        dir = fs::temp_directory_path() / ("mainwnd-bench-" + std::to_string(rd()));
        fs::create_directories(dir / "log");
        for (const char* n : {"quicktill", "homepanel", "noticeboard"})
            fs::copy_file(fs::path(HOST_STUB_DIR) / "full" / (std::string(n) + ".so"), dir / (std::string(n) + ".so"));
        core = std::make_unique<sim::StubTxnCore>(dir);
        (void)txn.Load(dir / "txncore.so");
        ctx.m_strAppDir = dir.string() + "/";
        ctx.m_strMerchNo = "898440358120001";
        ctx.m_strTelephone = "1";
        ctx.m_strDefaultPwd = "0";
        g_pubdata = &ctx;
        SetModuleDirOverride(dir.string());
        MenuEntry home;
        home.id = "0";
        home.father = "0";
        top = {home};
        MainFrameEnv env;
        env.ctx = &ctx;
        env.txncore = &txn;
        env.terminalEvent = &event;
        env.topMenu = &top;
        env.subMenu = &sub;
        env.payWays = &payWays;
        env.payWaysFromServer = true;
        FrameSteps steps = DefaultFrameSteps();
        steps.createLockScreen = [](CMainFrame&) -> platform::ui::Window* { return nullptr; };
        frame = std::make_unique<CMainFrame>(env, std::move(steps));
        frame->CreateModeless();
        platform::ui::PumpMessages();
    }
    ~Bench() {
        frame.reset();
        txn.Free();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Bench& Shared() {
    static Bench b;
    return b;
}

void BM_OpenModuleCold(benchmark::State& state) {
    Bench& b = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        b.frame->plugin(1).Free();
        b.frame->m_bRebound = 1;  // bind and send the setters again
        state.ResumeTiming();
        b.frame->SendMessage(WM_HOST_OPENMODULE, 1, 0);
    }
    b.frame->m_bRebound = 0;
}
BENCHMARK(BM_OpenModuleCold)->Unit(benchmark::kMillisecond);

void BM_OpenModuleWarm(benchmark::State& state) {
    Bench& b = Shared();
    b.frame->SendMessage(WM_HOST_OPENMODULE, 1, 0);
    for (auto _ : state) b.frame->SendMessage(WM_HOST_OPENMODULE, 1, 0);
}
BENCHMARK(BM_OpenModuleWarm)->Unit(benchmark::kMillisecond);

void BM_MainWindowRepaint(benchmark::State& state) {
    Bench& b = Shared();
    b.frame->ShowMain(true);
    // The window and its children drawn into a picture: the work of one paint.
    for (auto _ : state) benchmark::DoNotOptimize(b.frame->PrintClient());
}
BENCHMARK(BM_MainWindowRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
