// One tick of the slideshow's cross-fade: every byte of an 877 x 599 24-bit
// buffer weighed between the target picture and the picture the fade began on.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "platform/ui/dib.h"

namespace ui = platform::ui;

static void BM_CrossFadeTick(benchmark::State& state) {
    ui::Dib24 target(877, 599), from(877, 599), display(877, 599);
    std::fill(target.Bits(), target.Bits() + target.Size(), 200);
    std::fill(from.Bits(), from.Bits() + from.Size(), 40);
    int weight = 100;
    for (auto _ : state) {
        weight = weight <= 0 ? 100 : weight - 4;
        benchmark::DoNotOptimize(ui::CrossFade(target, from, weight, display));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(display.Size()));
}
BENCHMARK(BM_CrossFadeTick)->Unit(benchmark::kMillisecond);
