#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/export.h"
#include "platform/ui/image.h"

namespace platform::ui {

// A 24-bit device-independent pixel buffer as the system keeps one: rows bottom
// up, three bytes a pixel in the order blue, green, red, each row padded to a
// multiple of four bytes ((width * 24 + 31) / 32 * 4).
class PLATFORM_API Dib24 {
public:
    Dib24() = default;
    Dib24(int width, int height);  // black

    // The picture scaled to width x height (its own size when either is 0).
    static Dib24 FromImage(const Image& image, int width = 0, int height = 0);
    // The picture unscaled in a black buffer of width x height: its top-left
    // part when larger, black where it does not reach (all black when null).
    static Dib24 FromImageClipped(const Image& image, int width, int height);
    Image ToImage() const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsNull() const { return bits_.empty(); }
    std::size_t RowSize() const { return rowSize_; }
    std::uint8_t* Bits() { return bits_.data(); }
    const std::uint8_t* Bits() const { return bits_.data(); }
    std::size_t Size() const { return bits_.size(); }

    // Pixel (x, y) counted from the top left, as 0x00BBGGRR; 0 outside.
    ColorRef GetPixel(int x, int y) const;
    void SetPixel(int x, int y, ColorRef color);

private:
    int width_ = 0;
    int height_ = 0;
    std::size_t rowSize_ = 0;
    std::vector<std::uint8_t> bits_;
};

// A BMP file of the buffer: the 14-byte file header, the 40-byte info header
// (24 bits, no compression, image size 0) and the rows; 54 + the buffer's bytes.
PLATFORM_API std::vector<std::uint8_t> EncodeBmp(const Dib24& dib);
PLATFORM_API bool SaveBmp(const Dib24& dib, const std::filesystem::path& file);

// One step of a cross-fade: every byte of `display` becomes
// (target * (100 - weight) + from * weight) / 100. All three share one size;
// false (display untouched) when they do not or weight is outside 0..100.
PLATFORM_API bool CrossFade(const Dib24& target, const Dib24& from, int weight, Dib24& display);

}  // namespace platform::ui
