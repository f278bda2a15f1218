#pragma once

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <utility>
#include <vector>

#include "platform/ui/dib.h"
#include "platform/ui/image.h"

// A "screen" of the tests: black texts of 32 pixels on white, each with its
// base line's start.
struct DrawnText {
    int x, baseline;
    QString text;
};
inline platform::ui::Dib24 DrawnScreen(int cx, int cy, const std::vector<DrawnText>& texts) {
    static int argc = 1;
    static char name[] = "snapreader_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    QImage image(cx, cy, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(32);
    p.setFont(font);
    for (const DrawnText& t : texts) p.drawText(t.x, t.baseline, t.text);
    p.end();
    const auto* px = reinterpret_cast<const std::uint32_t*>(image.constBits());
    return platform::ui::Dib24::FromImage(platform::ui::Image::FromArgb(cx, cy, px));
}
