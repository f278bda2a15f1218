// Screen captures on a real X display, also under a scaling factor (the ctest
// cases platform_ui_capture_x11 and platform_ui_capture_scaled_x11): a
// capture is in the pixels windows and the mouse use, whatever the device has.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <chrono>
#include <filesystem>

#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/screen_capture.h"
#include "platform/ui/window.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

// Black on the left half, white on the right.
class Halves : public ui::Window {
protected:
    void OnPaint() override {
        ui::PaintDc dc(this);
        const ui::Rect c = GetClientRect();
        dc.FillSolidRect({0, 0, c.Width() / 2, c.Height()}, ui::Rgb(0, 0, 0));
        dc.FillSolidRect({c.Width() / 2, 0, c.Width(), c.Height()}, ui::Rgb(255, 255, 255));
    }
};

}  // namespace

TEST(ScreenCaptureX11, ARegionIsCapturedInWindowPixels) {
    ui::InitUi();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    Halves w;
    ASSERT_TRUE(w.Create("halves", ui::WS_POPUP, ui::Rect{100, 100, 300, 200}, nullptr));
    w.ShowWindow(ui::SW_SHOW);
    ui::PumpMessagesFor(500ms);
    testkit::TempDir dir("capture-x11");
    const std::filesystem::path file = dir.path() / "temp.bmp";
    ASSERT_TRUE(ui::CaptureScreenToBmp({100, 100, 300, 200}, file));
    const QImage shot(QString::fromStdString(file.string()));
    ASSERT_EQ(shot.width(), 200) << "device pixel ratio " << QGuiApplication::primaryScreen()->devicePixelRatio();
    ASSERT_EQ(shot.height(), 100);
    const struct {
        int x, y;
        QRgb want;
    } points[] = {{5, 5, qRgb(0, 0, 0)}, {95, 95, qRgb(0, 0, 0)}, {105, 5, qRgb(255, 255, 255)},
                  {195, 95, qRgb(255, 255, 255)}};
    for (const auto& p : points) EXPECT_EQ(shot.pixel(p.x, p.y), p.want) << p.x << "," << p.y;
    // The whole screen in the same pixels as its size.
    const ui::Size screen = ui::PrimaryScreenSize();
    ASSERT_TRUE(ui::CaptureScreenToBmp({0, 0, screen.cx, screen.cy}, file));
    const QImage whole(QString::fromStdString(file.string()));
    EXPECT_EQ(whole.width(), screen.cx);
    EXPECT_EQ(whole.height(), screen.cy);
}
