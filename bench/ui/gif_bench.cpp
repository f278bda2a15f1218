// Decoding and composing the frames of a 20-frame 274 x 56 animation (the wait
// dialog's size), as the animator's thread does once per shown frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "../../common/ui/tests/gif_maker.h"
#include "commonui/gif_decoder.h"

namespace {

std::vector<std::uint8_t> animation() {
    std::vector<gif::Rgb> palette(16);
    for (int i = 0; i < 16; ++i)
        palette[std::size_t(i)] = {std::uint8_t(i * 16), std::uint8_t(255 - i * 16), 128};
    std::vector<giftest::FrameLayout> frames;
    for (int f = 0; f < 20; ++f) {
        giftest::FrameLayout s;
        s.width = 274;
        s.height = 56;
        s.control = true;
        s.delay = 5;
        s.transparent = true;
        s.transparentIndex = 0;
        s.disposalMethod = f % 2 ? 2 : 1;
        s.pixels.resize(274 * 56);
        for (std::size_t i = 0; i < s.pixels.size(); ++i)
            s.pixels[i] = std::uint8_t((i / 7 + std::size_t(f)) % 16);
        frames.push_back(std::move(s));
    }
    return giftest::makeGif(274, 56, palette, frames);
}

void BM_GifFrame(benchmark::State& state) {
    auto bytes = animation();
    gif::Decoder d;
    d.Load(bytes.data(), bytes.size());
    gif::Composer comp;
    comp.Reset(274, 56);
    for (auto _ : state) {
        auto f = d.NextFrame();
        if (f) comp.Apply(*f);
        benchmark::DoNotOptimize(comp.Pixels().data());
    }
}
BENCHMARK(BM_GifFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
