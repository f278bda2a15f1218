/*
 * Checks 24-bit bitmaps down to their bytes: row padding, bottom-up order, the BMP header,
 * cross-fading, and copies to and from images. Pixels go in through SetPixel, a raw fill or an
 * image, and several tests then read Bits() directly, so a layout mistake shared by SetPixel and
 * GetPixel would still show. The BMP case also goes through a file in a temporary directory and
 * back through the image loader.
 */
#include "platform/ui/dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "testkit/temp_dir.h"

namespace ui = platform::ui;

namespace {
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The bytes promote to int, so the top one is cast first: a value of 128 or more shifted by 24
    // would not fit a signed int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
}  // namespace

TEST(Dib24, RowsArePaddedAndStoredBottomUp) {
    ui::Dib24 dib(50, 20);
    // 50 pixels take 150 bytes, rounded up to a multiple of four gives 152, and 20 such rows give
    // 3040.
    EXPECT_EQ(dib.RowSize(), 152u);
    EXPECT_EQ(dib.Size(), 3040u);
    dib.SetPixel(0, 0, ui::Rgb(1, 2, 3));  // top left: the last row in memory
    const std::uint8_t* top = dib.Bits() + 152 * 19;
    EXPECT_EQ(top[0], 3);  // blue first
    EXPECT_EQ(top[2], 1);
    EXPECT_EQ(dib.GetPixel(0, 0), ui::Rgb(1, 2, 3));
    EXPECT_EQ(ui::Dib24(3, 1).RowSize(), 12u);
}

TEST(Dib24, BmpOfFiftyByTwentyIs3094BytesAndReadsBack) {
    ui::Dib24 dib(50, 20);
    dib.SetPixel(7, 3, ui::Rgb(255, 255, 255));
    const auto bytes = ui::EncodeBmp(dib);
    ASSERT_EQ(bytes.size(), 3094u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // Little-endian fields: the file size is 54 bytes of headers plus 3040 of pixels, and the
    // pixels begin at offset 54.
    EXPECT_EQ(le32(bytes, 2), 3094u);
    EXPECT_EQ(le32(bytes, 10), 54u);
    EXPECT_EQ(le32(bytes, 14), 40u);
    EXPECT_EQ(bytes[28], 24);
    testkit::TempDir dir("dib");
    ASSERT_TRUE(ui::SaveBmp(dib, dir.path() / "0.bmp"));
    ui::Image back;
    ASSERT_TRUE(back.Load(dir.path() / "0.bmp"));
    EXPECT_EQ(back.GetWidth(), 50);
    EXPECT_EQ(back.GetPixel(7, 3), ui::Rgb(255, 255, 255));
    EXPECT_EQ(back.GetPixel(8, 3), ui::Rgb(0, 0, 0));
    EXPECT_FALSE(ui::SaveBmp(dib, dir.path() / "missing" / "0.bmp"));
}

TEST(Dib24, CrossFadeWeighsTargetAgainstFrom) {
    ui::Dib24 target(4, 2), from(4, 2), display(4, 2);
    std::fill(target.Bits(), target.Bits() + target.Size(), 200);
    std::fill(from.Bits(), from.Bits() + from.Size(), 100);
    ASSERT_TRUE(ui::CrossFade(target, from, 96, display));
    // The step is the percentage kept of from: at 96 the result is (800 + 9600) / 100 = 104, and
    // at 0 the target remains alone.
    EXPECT_EQ(display.Bits()[0], (200 * 4 + 100 * 96) / 100);
    ASSERT_TRUE(ui::CrossFade(target, from, 0, display));
    EXPECT_EQ(display.Bits()[5], 200);
    EXPECT_TRUE(std::equal(display.Bits(), display.Bits() + display.Size(), target.Bits()));  // the last step
    ui::Dib24 other(5, 2);
    EXPECT_FALSE(ui::CrossFade(target, other, 50, display));
    EXPECT_FALSE(ui::CrossFade(target, from, 101, display));
}

TEST(Dib24, ImageRoundTripKeepsColours) {
    ui::Dib24 dib(3, 2);
    dib.SetPixel(2, 1, ui::Rgb(10, 20, 30));
    const ui::Image image = dib.ToImage();
    EXPECT_EQ(image.GetPixel(2, 1), ui::Rgb(10, 20, 30));
    const ui::Dib24 again = ui::Dib24::FromImage(image);
    EXPECT_EQ(again.GetPixel(2, 1), ui::Rgb(10, 20, 30));
    EXPECT_EQ(ui::Dib24::FromImage(image, 6, 4).Width(), 6);
}

TEST(Dib24, ClippedTakesTheTopLeftUnscaledAndBlackBeyond) {
    std::uint32_t px[2 * 2] = {0xFF010203, 0xFF040506, 0xFF0A0B0C, 0xFF0D0E0F};
    const ui::Image image = ui::Image::FromArgb(2, 2, px);
    const ui::Dib24 same = ui::Dib24::FromImageClipped(image, 2, 2);
    ASSERT_EQ(same.Size(), 16u);
    // Bottom row first, blue-green-red.
    EXPECT_EQ(same.Bits()[0], 0x0C);
    EXPECT_EQ(same.Bits()[2], 0x0A);
    EXPECT_EQ(same.Bits()[8], 0x03);
    // Rows are 8 bytes here, so the top row starts at 8 and its second pixel at 11; byte 12 is
    // that pixel's green.
    EXPECT_EQ(same.Bits()[12], 0x05);
    const ui::Dib24 larger = ui::Dib24::FromImageClipped(image, 3, 3);
    EXPECT_EQ(larger.GetPixel(1, 1), ui::Rgb(0x0D, 0x0E, 0x0F));
    EXPECT_EQ(larger.GetPixel(2, 0), 0u);
    EXPECT_EQ(larger.GetPixel(0, 2), 0u);
    const ui::Dib24 smaller = ui::Dib24::FromImageClipped(image, 1, 1);
    EXPECT_EQ(smaller.GetPixel(0, 0), ui::Rgb(0x01, 0x02, 0x03));
    const ui::Dib24 none = ui::Dib24::FromImageClipped(ui::Image(), 4, 2);
    EXPECT_EQ(none.Width(), 4);
    EXPECT_TRUE(std::all_of(none.Bits(), none.Bits() + none.Size(), [](std::uint8_t b) { return b == 0; }));
}
