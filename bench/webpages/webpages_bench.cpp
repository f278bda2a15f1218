// The system-management menu from its button to the menu drawn, and pages in
// the web view from the command that shows them: help.html on the help page
// and the online-service page from a loopback server, cold (a new window with
// a new view, the first one of the process as a counter) and warm (the same
// view loading again); the resident memory of the main window's process with
// one view showing a page beside one showing nothing, the browser engine's
// own processes counted apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <random>

#include <unistd.h>

#include "base/host_context.h"
#include "base/module_dir.h"
#include "mainwnd/main_frame.h"
#include "mainwnd/online_dlg.h"
#include "mainwnd/start_tab_pages.h"
#include "platform/ui/app.h"
#include "platform/ui/testing.h"
#include "platform/ui/tray.h"
#include "platform/ui/web_view.h"
#include "sim/portal_server.h"

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {

struct Bench {
    fs::path dir;
    HostContext ctx;
    platform::Module txn;
    platform::Event event{platform::Event::Reset::Manual, true};
    std::vector<MenuEntry> top, sub;
    PayWayList payWays{"6"};
    sim::PortalServer portal;
    Dialog start{nullptr};
    std::unique_ptr<CMainFrame> frame;

    Bench() {
        InitUi();
        std::random_device rd;
        dir = fs::temp_directory_path() / ("webpages-bench-" + std::to_string(rd()));
        fs::create_directories(dir / "log");
        std::ofstream(dir / "help.html") << "<html><head><link rel=\"stylesheet\" href=\"css.css\"></head><body>"
                                         << std::string(40, ' ') << "<h2>帮助中心</h2>"
                                         << "<p>常见问题：业务咨询、终端与系统、签购单与银行卡、结算。</p></body></html>";
        std::ofstream(dir / "css.css") << "h2 { color: #0662a0; }";
        portal.page("public/callcenter_kf.jsp", "<html><body><h4>在线客服</h4><p>客服一</p></body></html>");
        ctx.m_strAppDir = dir.string() + "/";
        ctx.m_strFormsLogin = portal.baseUrl();
        ctx.m_strTelephone = "1";
        ctx.m_strDefaultPwd = "0";
        g_pubdata = &ctx;
        SetModuleDirOverride(dir.string());
        MenuEntry home;
        home.id = "0";
        top = {home};
        start.SetTemplate("start", WS_POPUP, Size{800, 599});
        start.CreateModeless();
    }
    CMainFrame& Frame() {
        if (frame) return *frame;
        MainFrameEnv env;
        env.ctx = &ctx;
        env.txncore = &txn;
        env.terminalEvent = &event;
        env.topMenu = &top;
        env.subMenu = &sub;
        env.payWays = &payWays;
        FrameSteps steps = DefaultFrameSteps();
        steps.createLockScreen = [](CMainFrame&) -> Window* { return nullptr; };
        frame = std::make_unique<CMainFrame>(env, std::move(steps));
        frame->CreateModeless();
        PumpMessages();
        return *frame;
    }
    ~Bench() {
        frame.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Made on first use and destroyed before main returns: the windows and their
// views go while the application still runs.
std::unique_ptr<Bench> g_bench;
Bench& Shared() {
    if (!g_bench) g_bench = std::make_unique<Bench>();
    return *g_bench;
}

// Resident kilobytes of a process (from /proc/<pid>/statm).
long ResidentKb(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The resident kilobytes of every descendant of this process (the engine's
// zygote and renderer processes).
long DescendantsKb() {
    std::map<int, std::vector<int>> children;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "stat");
        std::string line;
        std::getline(in, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        children[parent].push_back(std::stoi(name));
    }
    long total = 0;
    std::vector<int> todo = children[::getpid()];
    while (!todo.empty()) {
        const int pid = todo.back();
        todo.pop_back();
        total += ResidentKb(pid);
        for (int c : children[pid]) todo.push_back(c);
    }
    return total;
}

void BM_SystemMenuShown(benchmark::State& state) {
    CMainFrame& f = Shared().Frame();
    const fs::path shot = Shared().dir / "menu.png";
    // The menu as it pops up: its items with their state, drawn.
    SetPopupMenuHook([&](const std::vector<MenuItem>& items, Point) {
        platform::ui::testing::RenderPopupMenu(items, shot.string());
        return 0u;
    });
    for (auto _ : state) f.SendMessage(WM_COMMAND, 1073, 0);
    SetPopupMenuHook(nullptr);
}
BENCHMARK(BM_SystemMenuShown)->Unit(benchmark::kMillisecond);

double g_firstHelpMs = -1;

// Until the page is shown in the view, then painted once.
void WaitShown(WebView& view, int loadedBefore) {
    PumpMessagesUntil([&] { return view.LoadedCount() > loadedBefore; }, std::chrono::seconds(10));
}

void ShowHelpPage(Bench& b) {
    CIndexhelpdlg page;
    page.CreatePage(&b.start);
    page.ShowWindow(SW_SHOW);
    WaitShown(page.browser(), 0);
    benchmark::DoNotOptimize(page.PrintClient());
}

void BM_HelpPageCold(benchmark::State& state) {
    Bench& b = Shared();
    if (g_firstHelpMs < 0) {
        const auto t0 = std::chrono::steady_clock::now();
        ShowHelpPage(b);
        g_firstHelpMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    for (auto _ : state) ShowHelpPage(b);
    state.counters["first_ms"] = g_firstHelpMs;
}
BENCHMARK(BM_HelpPageCold)->Unit(benchmark::kMillisecond);

void BM_HelpPageWarm(benchmark::State& state) {
    Bench& b = Shared();
    CIndexhelpdlg page;
    page.CreatePage(&b.start);
    page.ShowWindow(SW_SHOW);
    const std::string help = b.ctx.m_strAppDir + "help.html";
    WaitShown(page.browser(), 0);
    for (auto _ : state) {
        const int before = page.browser().LoadedCount();
        page.browser().Navigate(help);
        WaitShown(page.browser(), before);
        benchmark::DoNotOptimize(page.PrintClient());
    }
}
BENCHMARK(BM_HelpPageWarm)->Unit(benchmark::kMillisecond);

void BM_OnlineServiceFromCommandCold(benchmark::State& state) {
    Bench& b = Shared();
    for (auto _ : state) {
        COnLineDlg panel(&b.start, &b.ctx);
        panel.CreatePanel();
        panel.ShowWindow(SW_SHOW);
        PumpMessagesUntil([&] { return panel.browser().LoadedCount() > 0; }, std::chrono::seconds(5));
        benchmark::DoNotOptimize(panel.PrintClient());
    }
}
BENCHMARK(BM_OnlineServiceFromCommandCold)->Unit(benchmark::kMillisecond);

void BM_OnlineServiceFromCommandWarm(benchmark::State& state) {
    Bench& b = Shared();
    CMainFrame& f = b.Frame();
    f.SendMessage(WM_COMMAND, 32792, 0);  // made and shown once
    for (auto _ : state) {
        // Hide and show again: the show loads the page once.
        const int before = f.onlineDialog()->browser().LoadedCount();
        f.SendMessage(WM_COMMAND, 32792, 0);
        f.SendMessage(WM_COMMAND, 32792, 0);
        PumpMessagesUntil([&] { return f.onlineDialog()->browser().LoadedCount() >= before + 1 &&
                                       !f.onlineDialog()->browser().IsLoading(); },
                          std::chrono::seconds(5));
    }
}
BENCHMARK(BM_OnlineServiceFromCommandWarm)->Unit(benchmark::kMillisecond);

// One new view on the help page beside one new view left empty, each in its
// own window: the process's resident memory after each (the engine runs already).
void BM_ResidentMemoryOneViewOpen(benchmark::State& state) {
    Bench& b = Shared();
    long emptyKb = 0, pageKb = 0, emptyEngineKb = 0, pageEngineKb = 0;
    for (auto _ : state) {
        {
            Dialog host(nullptr);
            host.SetTemplate("empty", WS_POPUP, Size{800, 599});
            host.CreateModeless();
            WebView view;
            view.Create("", WS_CHILD | WS_VISIBLE, {0, 0, 800, 599}, &host, 1);
            host.ShowWindow(SW_SHOW);
            PumpMessagesFor(std::chrono::milliseconds(300));
            emptyKb = ResidentKb(::getpid());
            emptyEngineKb = DescendantsKb();
        }
        {
            CIndexhelpdlg page;
            page.CreatePage(&b.start);
            page.ShowWindow(SW_SHOW);
            WaitShown(page.browser(), 0);
            PumpMessagesFor(std::chrono::milliseconds(300));
            benchmark::DoNotOptimize(page.PrintClient());
            pageKb = ResidentKb(::getpid());
            pageEngineKb = DescendantsKb();
        }
    }
    state.counters["empty_view_rss_mb"] = double(emptyKb) / 1024;
    state.counters["page_view_rss_mb"] = double(pageKb) / 1024;
    state.counters["empty_view_engine_mb"] = double(emptyEngineKb) / 1024;
    state.counters["page_view_engine_mb"] = double(pageEngineKb) / 1024;
}
BENCHMARK(BM_ResidentMemoryOneViewOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bench.reset();
    return 0;
}
