/*
 * Paints bitmap resources, at their own size or stretched, and simple gradients onto a device
 * context. The bitmap is loaded anew on each call, and nothing is drawn if that fails.
 */
#include "commonui/bitmap_painters.h"

#include <algorithm>

#include "platform/ui/image.h"

namespace ui = platform::ui;

void PaintBitmap(ui::Dc& dc, int bitmapId, int x, int y) {
    ui::Image img;
    if (img.LoadResource(bitmapId)) dc.DrawImage(img, x, y);
}

void PaintBitmapStretched(ui::Dc& dc, int bitmapId, int x, int y, int width, int height) {
    ui::Image img;
    if (img.LoadResource(bitmapId)) dc.DrawImage(img, ui::Rect{x, y, x + width, y + height});
}

void PaintGradient(ui::Dc& dc, int left, int top, int right, int /*bottom*/, int red, int green, int blue,
                   int steps) {
    int r = std::min(red, 255), g = std::min(green, 255), b = std::min(blue, 255);
    for (int i = 0; i < steps; ++i) {
        // Each band is steps rows high and starts one row lower, so the next covers all but its
        // top row. From 250, the bands take 250, 251 and so on until white is reached.
        dc.FillSolidRect(ui::Rect{left + 1, top + 1 + i, right - 1, top + steps + i + 1},
                         ui::Rgb(unsigned(r), unsigned(g), unsigned(b)));
        r = std::min(red + i + 1, 255);
        g = std::min(green + i + 1, 255);
        b = std::min(blue + i + 1, 255);
        if (r == 255 && g == 255 && b == 255) break;
    }
}
