#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "base/plugin_abi.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "quicktill/till_dlg.h"
#include "quicktill/till_state.h"
#include "till_folder.h"

namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;

namespace {

// The window open (modeless) on a folder of its own.
struct OpenTill {
    TillFolder folder;
    CFastCounterTillUIDlg dlg{nullptr};
    OpenTill() {
        ui::InitUi();
        ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
        g_pubdata = &folder.ctx;
        Till().hostContext = &folder.ctx;
        dlg.CreateModeless();
        ui::PumpMessages();
    }
    ~OpenTill() { dlg.DestroyWindow(); }
    void Add(const char* amount) {
        dlg.GetDlgItem(1140)->SetWindowText(amount);
        dlg.OnContinue();
    }
};

// An amount typed and Enter, to the grid drawn with the new row.
void BM_AmountEnterToRowDrawn(benchmark::State& state) {
    OpenTill till;
    const ui::Hwnd grid = till.dlg.GetDlgItem(1149)->GetSafeHwnd();
    for (auto _ : state) {
        if (till.dlg.rows().Full()) {
            state.PauseTiming();
            till.dlg.ResetRows();
            state.ResumeTiming();
        }
        till.Add("12.34");
        benchmark::DoNotOptimize(ui::testing::Render(grid));
    }
}
BENCHMARK(BM_AmountEnterToRowDrawn)->Unit(benchmark::kMillisecond);

void BM_RecalcTotalOf50Rows(benchmark::State& state) {
    OpenTill till;
    while (!till.dlg.rows().Full()) till.Add("99.99");
    for (auto _ : state) till.dlg.RecalcTotal();
}
BENCHMARK(BM_RecalcTotalOf50Rows)->Unit(benchmark::kMicrosecond);

// A drag of the corner to a larger size and back: WM_SIZING, WM_SIZE, the layout.
void BM_ResizeRelayout(benchmark::State& state) {
    OpenTill till;
    const ui::Rect home = till.dlg.GetWindowRect();
    bool large = false;
    for (auto _ : state) {
        large = !large;
        till.dlg.SizeFromEdge(ui::WMSZ_BOTTOMRIGHT, ui::Rect{home.left, home.top, home.left + (large ? 1100 : 800),
                                                            home.top + (large ? 700 : 600)});
        ui::PumpMessages();
    }
}
BENCHMARK(BM_ResizeRelayout)->Unit(benchmark::kMillisecond);

// ShowDlg of the library to the window's first paint: the first opening of
// the process (cold, library just loaded) and the later ones (warm).
void ShowDlgToFirstPaint(benchmark::State& state, bool cold) {
    TillFolder folder;
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    platform::Module library;
    auto load = [&] {
        (void)library.Load(QUICKTILL_LIBRARY);
        return library.FindAs<PfnQuickShowDlg>("ShowDlg");
    };
    PfnQuickShowDlg show = cold ? nullptr : load();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            library.Free();
            state.ResumeTiming();
            show = load();
        }
        Clock::time_point painted{};
        ui::RunOnUiThread([&] {
            // Queued before the window: runs in its loop once it shows.
            if (ui::Window* w = ui::FromHandle(ui::FindWindow("岚帆台 - 快速收银"))) {
                benchmark::DoNotOptimize(ui::testing::Render(w->GetSafeHwnd()));
                painted = Clock::now();
                w->SendMessage(ui::WM_COMMAND, 5004, 0);
            }
        });
        const auto start = Clock::now();
        show(0, &folder.ctx, 2, 0);
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    }
}
void BM_ShowDlgToFirstPaintCold(benchmark::State& state) { ShowDlgToFirstPaint(state, true); }
void BM_ShowDlgToFirstPaintWarm(benchmark::State& state) { ShowDlgToFirstPaint(state, false); }
BENCHMARK(BM_ShowDlgToFirstPaintCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ShowDlgToFirstPaintWarm)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
