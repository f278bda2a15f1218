#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "homepanel/group_layout.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "plughost/home_panel.h"
#include "plughost/plug_host.h"
#include "report_dlgs.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

// Seven groups of nine entries, each with its pictures, shown while the host
// asks for a rebuild at every showing.
struct Panel {
    PlugHost host{HOMEPANEL_LIBRARY};
    std::unique_ptr<HomePanelHost> panel;
    HomePanelHost::Lists lists;
    ui::Window* nav = nullptr;
    std::vector<fs::path> pictures;

    Panel() {
        host.context().m_strAppDir = host.programDir().string() + "/";
        host.context().m_strFinIsView = "1";
        host.context().m_strFinFacility = "5000.00";
        const fs::path image = host.programDir() / "image";
        fs::create_directories(image);
        const int codes[] = {1, 8, 37, 14, 30, 23, 53};
        for (std::size_t g = 0; g < lists.size(); ++g)
            for (int i = 0; i < 9; ++i) {
                const std::string id = std::to_string(codes[g] + 1 + i);
                lists[g].emplace_back().id = id;
                const std::string key = ImageKey(codes[g], id);
                if (key.empty()) continue;
                pictures.push_back(image / (key + ".png"));
                testkit::GradientPicture(132, 135, 0xFFFFFF, 0x3A7BD5).SavePng(pictures.back());
            }
        host.Load("homepanel.dll");
        panel = std::make_unique<HomePanelHost>(host);
        panel->Bind();
        nav = ui::FromHandle(panel->Open(lists, "", true));
    }
    // Hidden, shown (rebuilding all seven groups), the fund group drawn.
    void ShowOnce() {
        panel->ShowOrHide(1);
        panel->ShowOrHide(2);
        panel->SetShowPos(14);
        benchmark::DoNotOptimize(ui::testing::Render(nav->GetSafeHwnd()));
    }
    // New modification times: the next paint decodes every picture again.
    void Touch(int round) {
        const auto when = fs::file_time_type::clock::now() + std::chrono::seconds(round);
        for (const auto& p : pictures) fs::last_write_time(p, when);
    }
};

Panel& Shared() {
    static Panel* p = [] {
        testkit::RenderOffscreen();
        ui::InitUi();
        ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
        return new Panel;
    }();
    return *p;
}

void BM_ShowRebuildingSevenGroupsCold(benchmark::State& state) {
    Panel& p = Shared();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.Touch(++round);
        state.ResumeTiming();
        p.ShowOnce();
    }
}
BENCHMARK(BM_ShowRebuildingSevenGroupsCold)->Unit(benchmark::kMillisecond);

void BM_ShowRebuildingSevenGroupsWarm(benchmark::State& state) {
    Panel& p = Shared();
    p.ShowOnce();
    for (auto _ : state) p.ShowOnce();
}
BENCHMARK(BM_ShowRebuildingSevenGroupsWarm)->Unit(benchmark::kMillisecond);

// One forwarded mouse move over a button: the tip drawn in the tip box.
void BM_TrackTipPerMouseMove(benchmark::State& state) {
    Panel& p = Shared();
    p.ShowOnce();
    int x = 0;
    for (auto _ : state) p.panel->MouseMove(HomePanelHost::kX + 30 + (++x % 60), HomePanelHost::kY + 40);
}
BENCHMARK(BM_TrackTipPerMouseMove)->Unit(benchmark::kMicrosecond);

// The home panel drawn with its credit line (pictures cached after the first).
void BM_HomePanelPaint(benchmark::State& state) {
    Panel& p = Shared();
    p.panel->ShowOrHide(1);
    ui::Window* home = p.panel->VisiblePanel();
    if (!home) return state.SkipWithError("no home panel");
    for (auto _ : state) benchmark::DoNotOptimize(ui::testing::Render(home->GetSafeHwnd()));
    p.panel->ShowOrHide(2);
}
BENCHMARK(BM_HomePanelPaint)->Unit(benchmark::kMillisecond);

// One rotation tick of the small strip: the successor's picture decoded once,
// then stretched over 615 x 118 at every tick.
void BM_AdvertRotationTick(benchmark::State& state) {
    PlugHost host{ADVERTISEMENTS_LIBRARY};
    const fs::path image = host.programDir() / "image";
    fs::create_directories(image);
    testkit::GradientPicture(1230, 236, 0xFFF0C0, 0xF0A030).SavePng(image / "s1.png");
    testkit::GradientPicture(1230, 236, 0xC0F0FF, 0x3080E0).SavePng(image / "s2.png");
    std::ofstream(host.programDir() / "advertiseList.xml")
        << R"(<list><string timer="1" loitering="600000" next_timer="2" type="s" imageName="s1.png" url=""/>)"
           R"(<string timer="2" loitering="600000" next_timer="1" type="s" imageName="s2.png" url=""/></list>)";
    if (!host.Load("Advertisements.dll") || !host.module().Bind("SetWindType") || !host.module().Bind("ShowAdvertForm"))
        return state.SkipWithError("no library");
    host.module().Get<int (*)(const char*, const char*)>("SetWindType")("WINDOW_SIZE", "SMALL");
    ui::Window* strip = ui::FromHandle(host.module().Get<std::uint64_t (*)(std::uint64_t, HostContext*, int, int, int, int)>(
        "ShowAdvertForm")(host.hostWindow(), &host.context(), 3, 290, 615, 118));
    if (!strip) return state.SkipWithError("no window");
    int id = 1;
    for (auto _ : state) {
        strip->SendMessage(ui::WM_TIMER, static_cast<ui::WParam>(id), 0);
        id = 3 - id;
        benchmark::DoNotOptimize(ui::testing::Render(strip->GetSafeHwnd()));
    }
}
BENCHMARK(BM_AdvertRotationTick)->Unit(benchmark::kMillisecond);

}  // namespace

// A report download opened: the dialog and its controls made, shown and
// painted once, then closed (the collection reports, the richest of them).
void BM_ReportDialogOpened(benchmark::State& state) {
    Shared();
    for (auto _ : state) {
        auto dlg = homepanel::MakeReportDialog(20, nullptr);
        if (!dlg || !dlg->CreateModeless()) return state.SkipWithError("no dialog");
        dlg->ShowWindow(ui::SW_SHOW);
        benchmark::DoNotOptimize(ui::testing::Render(dlg->GetSafeHwnd()));
        dlg->DestroyWindow();
    }
}
BENCHMARK(BM_ReportDialogOpened)->Unit(benchmark::kMillisecond);
