#include "platform/ui/screen_capture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace platform::ui {

Size PrimaryScreenSize() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {0, 0};
    const QRect g = screen->geometry();
    return {g.width(), g.height()};
}

Size PrimaryScreenPixelSize() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {0, 0};
    const QSize px = screen->geometry().size() * screen->devicePixelRatio();
    return {px.width(), px.height()};
}

bool CaptureScreenToBmp(const Rect& rect, const std::filesystem::path& file) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    const Size size = PrimaryScreenSize();
    const int left = std::max(0, rect.left), top = std::max(0, rect.top);
    const int width = std::min(size.cx, rect.right) - left, height = std::min(size.cy, rect.bottom) - top;
    if (width <= 0 || height <= 0) return false;
    // On X11 this reads the root window: what is on the screen, whoever drew it.
    QImage shot = screen->grabWindow(0, left, top, width, height).toImage().convertToFormat(QImage::Format_RGB888);
    if (shot.isNull()) return false;
    // Under a scaling factor the grab has device pixels: brought to the
    // rectangle's own size, so that a point of the picture is the point of the
    // screen that windows and the mouse name.
    if (shot.width() != width || shot.height() != height)
        shot = shot.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return shot.save(QString::fromStdString(file.string()), "BMP");
}

}  // namespace platform::ui
