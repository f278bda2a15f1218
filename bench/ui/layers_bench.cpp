// A page of 16 labels inside the layers a plug-in's page sits in (the main
// window's panel, the plug-in's frame, the tab centre), each a 795 x 600
// window that fills its background and then paints it again, as the frame
// does. Painted whole, as a page's first show and a panel's repaint are.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "commonui/ui_label.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"

namespace ui = platform::ui;

namespace {

class Layer : public ui::Window {
protected:
    void OnPaint() override {
        ui::PaintDc dc(this);
        dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    }
};

struct Fixture {
    ui::Window host;
    Layer layers[4];
    std::vector<std::unique_ptr<CUILabel>> labels;

    Fixture() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        host.Create("bench", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 795, 600}, nullptr);
        ui::Window* parent = &host;
        for (auto& l : layers) {
            l.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 795, 600}, parent);
            l.SetBackgroundColor(ui::Rgb(255, 255, 255));
            parent = &l;
        }
        for (int i = 0; i < 16; ++i) {
            auto l = std::make_unique<CUILabel>();
            const int x = 20 + (i % 2) * 380, y = 40 + (i / 2) * 32;
            l->Create("收款人账户：" + std::to_string(6222020000000000000LL + i), ui::WS_CHILD | ui::WS_VISIBLE,
                      {x, y, x + 360, y + 24}, parent, 1000 + i);
            l->SetTextStyle(14, false, "微软雅黑", ui::Rgb(51, 51, 51));
            labels.push_back(std::move(l));
        }
        ui::PumpMessages();
    }
};

void BM_PageInLayersPaint(benchmark::State& state) {
    static Fixture* f = new Fixture;
    f->host.PrintClient();
    for (auto _ : state) benchmark::DoNotOptimize(f->host.PrintClient());
}
BENCHMARK(BM_PageInLayersPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
