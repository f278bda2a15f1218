#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <utility>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/dib.h"
#include "platform/ui/image.h"

// A "screen" of the tests: black texts of 32 pixels on white, each with its
// base line's start.
struct DrawnText {
    int x, baseline;
    QString text;
};
inline platform::ui::Dib24 DrawnScreen(int cx, int cy, const std::vector<DrawnText>& texts) {
    // The platform's application, never one of its own: the dialog tests in
    // the same process make widgets, which a bare QGuiApplication cannot hold.
    platform::ui::InitUi();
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
