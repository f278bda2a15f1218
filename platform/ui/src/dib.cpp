/*
 * Holds a 24-bit picture as bottom-up rows of blue, green and red bytes, converts it to and from
 * Image, writes it as a BMP file and blends two of them. Callers count y from the top, and each
 * pixel access turns that into a buffer row counted from the bottom. The buffer already has the
 * BMP layout, so the encoder only puts a header before it.
 */
#include "platform/ui/dib.h"

#include <QImage>

#include <algorithm>
#include <fstream>

#include "internal.h"

namespace platform::ui {

namespace {

// Rows are padded to a multiple of four bytes, as BMP requires: width 5 needs 15 bytes and gets
// (120 + 31) / 32 * 4 = 16.
std::size_t rowSizeOf(int width) {
    return (std::size_t(width) * 24 + 31) / 32 * 4;
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The picture's top-left part, as far as both reach, into the buffer's rows.
void copyRows(const QImage& image, Dib24& dib) {
    // RGB888 fixes the source at three bytes a pixel, red first, whatever format came in; alpha is
    // lost here.
    const QImage src = image.convertToFormat(QImage::Format_RGB888);
    const int w = std::min(dib.Width(), src.width()), h = std::min(dib.Height(), src.height());
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = src.constScanLine(y);
        std::uint8_t* out = dib.Bits() + dib.RowSize() * std::size_t(dib.Height() - 1 - y);
        for (int x = 0; x < w; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
}

}  // namespace

Dib24::Dib24(int width, int height) {
    // A size that is not positive leaves the picture null, with no buffer.
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    rowSize_ = rowSizeOf(width);
    bits_.assign(rowSize_ * std::size_t(height), 0);
}

Dib24 Dib24::FromImage(const Image& image, int width, int height) {
    if (image.IsNull()) return {};
    QImage src = detail::ImageOf(image);
    // One missing dimension is enough to take both from the source; otherwise the picture is
    // stretched without keeping its proportions.
    if (width <= 0 || height <= 0) {
        width = src.width();
        height = src.height();
    }
    if (src.width() != width || src.height() != height)
        src = src.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Dib24 dib(width, height);
    copyRows(src, dib);
    return dib;
}

// Never scales: a larger picture is cut at the right and bottom, a smaller one leaves the rest
// black. A null image still gives a black picture of the asked size.
Dib24 Dib24::FromImageClipped(const Image& image, int width, int height) {
    Dib24 dib(width, height);
    if (!image.IsNull() && !dib.IsNull()) copyRows(detail::ImageOf(image), dib);
    return dib;
}

Image Dib24::ToImage() const {
    if (IsNull()) return {};
    std::vector<std::uint32_t> argb(std::size_t(width_) * std::size_t(height_));
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* in = bits_.data() + rowSize_ * std::size_t(height_ - 1 - y);
        for (int x = 0; x < width_; ++x)
            argb[std::size_t(y) * std::size_t(width_) + std::size_t(x)] =
                0xFF000000u | std::uint32_t(in[3 * x + 2]) << 16 | std::uint32_t(in[3 * x + 1]) << 8 |
                in[3 * x];
    }
    return Image::FromArgb(width_, height_, argb.data());
}

ColorRef Dib24::GetPixel(int x, int y) const {
    // Outside the picture the answer is 0, which is also the value of a black pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::uint8_t* p = bits_.data() + rowSize_ * std::size_t(height_ - 1 - y) + 3 * std::size_t(x);
    // ColorRef has red in its low byte, so stored bytes 0x10, 0x20, 0x30 give 0x102030.
    return ColorRef(p[2]) | ColorRef(p[1]) << 8 | ColorRef(p[0]) << 16;
}

void Dib24::SetPixel(int x, int y, ColorRef color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = bits_.data() + rowSize_ * std::size_t(height_ - 1 - y) + 3 * std::size_t(x);
    p[2] = std::uint8_t(color);
    p[1] = std::uint8_t(color >> 8);
    p[0] = std::uint8_t(color >> 16);
}

std::vector<std::uint8_t> EncodeBmp(const Dib24& dib) {
    std::vector<std::uint8_t> out;
    // The headers take 14 + 40 = 54 bytes; a 5 by 3 picture has 3 rows of 16 bytes, so its file
    // has 102.
    out.reserve(54 + dib.Size());
    put16(out, 0x4D42);  // "BM"
    put32(out, std::uint32_t(54 + dib.Size()));
    put16(out, 0);
    put16(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, std::uint32_t(dib.Width()));
    // A positive height tells readers that the rows run bottom-up, as the buffer has them.
    put32(out, std::uint32_t(dib.Height()));
    put16(out, 1);
    put16(out, 24);
    for (int i = 0; i < 6; ++i) put32(out, 0);  // compression, image size, resolutions, colours
    out.insert(out.end(), dib.Bits(), dib.Bits() + dib.Size());
    return out;
}

bool SaveBmp(const Dib24& dib, const std::filesystem::path& file) {
    if (dib.IsNull()) return false;
    const auto bytes = EncodeBmp(dib);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushed before the result is taken, so that a failed write of buffered bytes is reported
    // too.
    return bool(out.flush());
}

// The weight is the percentage of the second picture: 0 gives target, 100 gives from. With bytes
// 200 and 100 and weight 25 the result is (200 * 75 + 100 * 25) / 100 = 175. Each byte is read
// before it is written, so display may be one of the two sources.
bool CrossFade(const Dib24& target, const Dib24& from, int weight, Dib24& display) {
    if (weight < 0 || weight > 100 || target.Size() != from.Size() || target.Size() != display.Size())
        return false;
    const std::uint8_t* t = target.Bits();
    const std::uint8_t* f = from.Bits();
    std::uint8_t* d = display.Bits();
    const unsigned wt = unsigned(100 - weight), wf = unsigned(weight);
    for (std::size_t i = 0, n = target.Size(); i < n; ++i) d[i] = std::uint8_t((t[i] * wt + f[i] * wf) / 100);
    return true;
}

}  // namespace platform::ui
