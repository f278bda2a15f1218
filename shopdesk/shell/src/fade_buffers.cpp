#include "shell/fade_buffers.h"

#include <algorithm>

namespace ui = platform::ui;

Dib24 ToDib24(const ui::Image& picture, int width, int height) {
    Dib24 dib;
    dib.width = width;
    dib.height = height;
    const int row = Dib24::RowBytes(width);
    dib.bits.assign(std::size_t(row) * std::size_t(height > 0 ? height : 0), 0);
    if (picture.IsNull()) return dib;
    const int w = std::min(width, picture.GetWidth()), h = std::min(height, picture.GetHeight());
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = dib.bits.data() + std::size_t(height - 1 - y) * std::size_t(row);  // bottom-up
        for (int x = 0; x < w; ++x) {
            ui::ColorRef c = picture.GetPixel(x, y);
            out[3 * x] = std::uint8_t(ui::GetBValue(c));
            out[3 * x + 1] = std::uint8_t(ui::GetGValue(c));
            out[3 * x + 2] = std::uint8_t(ui::GetRValue(c));
        }
    }
    return dib;
}

ui::Image FromDib24(const Dib24& dib) {
    if (dib.width <= 0 || dib.height <= 0) return {};
    std::vector<std::uint32_t> argb(std::size_t(dib.width) * std::size_t(dib.height));
    const int row = Dib24::RowBytes(dib.width);
    for (int y = 0; y < dib.height; ++y) {
        const std::uint8_t* in = dib.bits.data() + std::size_t(dib.height - 1 - y) * std::size_t(row);
        std::uint32_t* out = argb.data() + std::size_t(y) * std::size_t(dib.width);
        for (int x = 0; x < dib.width; ++x)
            out[x] = 0xFF000000u | std::uint32_t(in[3 * x + 2]) << 16 | std::uint32_t(in[3 * x + 1]) << 8 |
                     in[3 * x];
    }
    return ui::Image::FromArgb(dib.width, dib.height, argb.data());
}

void BlendStep(const Dib24& target, const Dib24& from, int weight, Dib24& display) {
    const std::size_t n = std::min({target.bits.size(), from.bits.size(), display.bits.size()});
    const int keep = 100 - weight;
    for (std::size_t i = 0; i < n; ++i)
        display.bits[i] = std::uint8_t((target.bits[i] * keep + weight * from.bits[i]) / 100);
}
