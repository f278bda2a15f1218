#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <filesystem>

#include "platform/ocr/ocr.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/dib.h"
#include "snapreader/region_reader.h"
#include "snapreader/selection.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

fs::path Dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "snapreader-bench";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A screen of the given size: a light background with an amount on it.
QImage Screen(int cx, int cy) {
    QImage image(cx, cy, QImage::Format_RGB32);
    image.fill(QColor(236, 240, 244));
    QPainter p(&image);
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(32);
    p.setFont(font);
    p.setPen(QColor(20, 20, 20));
    p.drawText(110, 142, QString::fromUtf16(u"\uFFE51,234.50"));
    p.end();
    return image;
}

const int kSizes[][2] = {{1920, 1080}, {2560, 1440}};

// The dialog's pass over its screen-sized surface: every pixel once.
void DimScreen(benchmark::State& state) {
    ui::InitUi();
    const int cx = kSizes[state.range(0)][0], cy = kSizes[state.range(0)][1];
    ui::MemoryDc dc(cx, cy);
    std::size_t stride = 0;
    for (auto _ : state) {
        std::uint32_t* bits = dc.Bits32(&stride);
        for (int y = 0; y < cy; ++y)
            snapreader::DimPixels(reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(bits) + y * stride),
                                  std::size_t(cx), 0xFF);
        benchmark::DoNotOptimize(bits);
    }
    state.SetLabel(std::to_string(cx) + "x" + std::to_string(cy));
}
BENCHMARK(DimScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The black-and-white pass as the capture runs it: load, every pixel, save.
void BinarizeGrab(benchmark::State& state) {
    ui::InitUi();
    const int cx = kSizes[state.range(0)][0], cy = kSizes[state.range(0)][1];
    const fs::path src = Dir() / ("grab" + std::to_string(cx) + ".bmp"), file = Dir() / "temp.bmp";
    Screen(cx, cy).convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(src.string()), "BMP");
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(src, file, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        benchmark::DoNotOptimize(platform::ocr::BinarizeFile(file));
    }
    state.SetLabel(std::to_string(cx) + "x" + std::to_string(cy));
}
BENCHMARK(BinarizeGrab)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A confirmation: the 300 x 60 region cut from the frozen grab, saved, made
// black and white, read by an engine started for it and tidied.
void RegionToText(benchmark::State& state) {
    ui::InitUi();
    const QImage screen = Screen(1920, 1080).convertToFormat(QImage::Format_ARGB32);
    const auto grab = ui::Dib24::FromImage(
        ui::Image::FromArgb(1920, 1080, reinterpret_cast<const std::uint32_t*>(screen.constBits())));
    const snapreader::Region region{100, 100, 400, 160};
    std::string text;
    for (auto _ : state) {
        const auto read = snapreader::ReadRegion(grab, region, Dir() / "temp.bmp", Dir().string() + "/");
        if (read.error != platform::ocr::OcrError::Ok) return state.SkipWithError("no engine");
        text = read.text;
        benchmark::DoNotOptimize(text);
    }
    state.SetLabel(text);
}
BENCHMARK(RegionToText)->Unit(benchmark::kMillisecond);

}  // namespace
