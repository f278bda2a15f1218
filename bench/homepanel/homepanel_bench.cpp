#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "homepanel/group_layout.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "plughost/home_panel.h"
#include "plughost/plug_host.h"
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

}  // namespace
