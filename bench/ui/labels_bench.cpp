// A pop-up's worth of labels (8 captions, own fonts, one with a highlighted
// amount) painted whole, as a dialog's first paint and its later repaints do.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "commonui/ui_label.h"
#include "platform/ui/app.h"
#include "platform/ui/image.h"

namespace ui = platform::ui;

namespace {

struct Fixture {
    ui::Window host;
    std::vector<std::unique_ptr<CUILabel>> labels;

    Fixture() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        host.Create("bench", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 360, 8 * 28}, nullptr);
        const char* const captions[] = {"缴费类型：", "缴费号码：", "户名：",     "应缴金额：",
                                        "手续费：",   "合计金额：", "请核对信息", "确认无误后请付款"};
        for (int i = 0; i < 8; ++i) {
            auto l = std::make_unique<CUILabel>();
            l->Create(captions[i], ui::WS_CHILD | ui::WS_VISIBLE, {10, i * 28, 350, i * 28 + 24}, &host,
                      1000 + i);
            l->SetTextStyle(i < 6 ? 14 : 16, i >= 6, "微软雅黑", ui::Rgb(51, 51, 51));
            labels.push_back(std::move(l));
        }
        labels[5]->SetLabelText("合计金额：100.00元", "");
        labels[5]->SetCaption("100.00", ui::Rgb(255, 80, 0));
        ui::PumpMessages();
    }
};

void BM_LabelsPaint(benchmark::State& state) {
    static Fixture* f = new Fixture;
    for (auto _ : state) benchmark::DoNotOptimize(f->host.PrintClient());
}
BENCHMARK(BM_LabelsPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
