#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/image.h"

// 24-bit device-independent pixel buffers for the slideshow's cross-fade:
// bottom-up rows of blue, green, red bytes, each row padded to 4 bytes.
struct Dib24 {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;

    static int RowBytes(int width) { return (width * 24 + 31) / 32 * 4; }
    bool empty() const { return bits.empty(); }
};

// The picture in a buffer of the given size: its top-left part when larger,
// black where it does not reach; a null picture gives a black buffer.
Dib24 ToDib24(const platform::ui::Image& picture, int width, int height);
platform::ui::Image FromDib24(const Dib24& dib);

// One step of the fade: every byte of `display` becomes
// (target × (100 − weight) + weight × from) / 100; all three the same size.
void BlendStep(const Dib24& target, const Dib24& from, int weight, Dib24& display);
