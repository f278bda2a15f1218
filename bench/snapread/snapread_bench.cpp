#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QString>

#include <filesystem>
#include <fstream>

#include "base/host_context.h"
#include "base/module_dir.h"
#include "base/public_data.h"
#include "mainwnd/snap_capture.h"
#include "platform/ocr/ocr.h"
#include "platform/ui/app.h"
#include "platform/ui/screen_capture.h"

namespace fs = std::filesystem;

namespace {
fs::path Dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "snapread-bench";
        fs::create_directories(d / "log");
        return d;
    }();
    return dir;
}

void DrawAmount(const fs::path& file) {
    QImage image(200, 40, QImage::Format_RGB888);
    image.fill(QColor(240, 240, 240));
    QPainter p(&image);
    QFont font("WenQuanYi Zen Hei");
    font.setPixelSize(26);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    p.drawText(image.rect().adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, "1,234.50");
    p.end();
    image.save(QString::fromStdString(file.string()), "BMP");
}

void OcrOfAmountRegion(benchmark::State& state) {
    platform::ui::InitUi();
    const fs::path src = Dir() / "amount.bmp", file = Dir() / "temp.bmp";
    DrawAmount(src);
    platform::ocr::OcrEngine engine;
    if (engine.Init(Dir().string() + "/") != platform::ocr::OcrError::Ok) return state.SkipWithError("no engine");
    std::string text;
    for (auto _ : state) {
        fs::copy_file(src, file, fs::copy_options::overwrite_existing);
        platform::ocr::BinarizeFile(file);
        (void)engine.Recognize(file, text);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(OcrOfAmountRegion)->Unit(benchmark::kMillisecond);

// A press of the hot key to the dialog on the screen: both regions captured
// from the real screen, binarised and read.
void HotKeyToDialog(benchmark::State& state) {
    platform::ui::InitUi();
    const bool keepEngine = state.range(0) == 1;
    static HostContext ctx;
    ctx.m_strAppDir = Dir().string() + "/";
    g_pubdata = &ctx;
    SetModuleDirOverride(Dir().string());
    const platform::ui::Size screen = platform::ui::PrimaryScreenSize();
    std::ofstream(Dir() / "snapreader.xml")
        << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Info>\n<cxscreen>" << screen.cx << "</cxscreen>\n<cyscreen>"
        << screen.cy << "</cyscreen>\n<left>98</left>\n<top>98</top>\n<right>300</right>\n<bottom>140</bottom>\n"
        << "<leftls>98</leftls>\n<topls>150</topls>\n<rightls>400</rightls>\n<bottomls>190</bottomls>\n</Info>\n";
    QLabel shown;  // the other program's total
    shown.setWindowFlags(Qt::FramelessWindowHint);
    shown.setText("1,234.50\n20261227001");
    shown.setGeometry(100, 100, 300, 90);
    shown.show();
    platform::ui::PumpMessagesFor(std::chrono::milliseconds(300));
    platform::ui::Window main;
    main.Create("", platform::ui::WS_POPUP, {0, 0, 10, 10}, nullptr);
    auto snap = std::make_unique<CSnapCapture>(main, BankpayEnv{&ctx, nullptr, nullptr, main.GetSafeHwnd()});
    snap->ReadSnapSettings();
    for (auto _ : state) {
        if (!keepEngine) {
            state.PauseTiming();
            snap = std::make_unique<CSnapCapture>(main, BankpayEnv{&ctx, nullptr, nullptr, main.GetSafeHwnd()});
            snap->ReadSnapSettings();
            state.ResumeTiming();
        }
        snap->OnHotKey(kSnapHotKeyId);
        platform::ui::PumpMessages();
        state.PauseTiming();
        if (snap->dialog()) snap->dialog()->ShowWindow(platform::ui::SW_HIDE);
        platform::ui::PumpMessages();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(screen.cx) + "x" + std::to_string(screen.cy) +
                   (keepEngine ? " engine kept" : " engine per press"));
    snap.reset();
    SetModuleDirOverride("");
    g_pubdata = nullptr;
}
BENCHMARK(HotKeyToDialog)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
}  // namespace
