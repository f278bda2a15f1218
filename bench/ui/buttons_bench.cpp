// A window of 30 style-5 buttons (own state pictures with alpha, 80 x 30) painted
// whole: cold, with the picture cache emptied before each paint (every
// picture read and decoded), and warm, as later repaints run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "commonui/image_cache.h"
#include "commonui/ui_button.h"
#include "platform/ui/app.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;

namespace {

struct Fixture {
    testkit::TempDir dir{"uibench"};
    ui::Window host;
    std::vector<std::unique_ptr<CUIButton>> buttons;

    Fixture() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        host.Create("bench", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 6 * 90, 5 * 40}, nullptr);
        for (int i = 0; i < 30; ++i) {
            auto b = std::make_unique<CUIButton>();
            int x = (i % 6) * 90, y = (i / 6) * 40;
            b->Create("功能" + std::to_string(i), ui::WS_CHILD | ui::WS_VISIBLE, {x, y, x + 80, y + 30},
                      &host, 100 + i);
            // Each tile has pictures of its own, as a toolbar's do.
            std::vector<std::string> files;
            for (int s = 0; s < 4; ++s) {
                std::vector<std::uint32_t> px(80 * 30);
                for (std::size_t k = 0; k < px.size(); ++k)
                    px[k] = (0x80u + 0x20u * unsigned(s)) << 24 |
                            (unsigned(k + std::size_t(i)) * 2654435761u) >> 8;
                auto path = dir.path() / ("b" + std::to_string(i) + "s" + std::to_string(s) + ".png");
                ui::Image::FromArgb(80, 30, px.data()).SavePng(path);
                files.push_back(path.string());
            }
            b->SetImages(files[0], files[1], files[2], files[3], false, false);
            buttons.push_back(std::move(b));
        }
        ui::PumpMessages();
    }
};

Fixture& fixture() {
    static Fixture* f = new Fixture;
    return *f;
}

void BM_RepaintCold(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        imagecache::Clear();
        benchmark::DoNotOptimize(f.host.PrintClient());
    }
}
BENCHMARK(BM_RepaintCold)->Unit(benchmark::kMillisecond);

void BM_RepaintWarm(benchmark::State& state) {
    Fixture& f = fixture();
    f.host.PrintClient();
    for (auto _ : state) benchmark::DoNotOptimize(f.host.PrintClient());
}
BENCHMARK(BM_RepaintWarm)->Unit(benchmark::kMillisecond);

}  // namespace
