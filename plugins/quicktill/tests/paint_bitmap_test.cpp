// The bitmap painter the cashiers draw their panels with.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/resources.h"
#include "quicktill_kit/paint_bitmap.h"
#include "testkit/temp_dir.h"

using namespace platform::ui;

TEST(PaintBitmap, DrawsTheResourceAtXOneInItsOwnSizeAndNothingForAnUnknownId) {
    InitUi();
    testkit::TempDir dir("paintbmp");
    const std::vector<std::uint32_t> red(3 * 2, 0xFFFF0000u);
    ASSERT_TRUE(Image::FromArgb(3, 2, red.data()).SavePng(dir.path() / "panel.png"));
    SetResourceBase(dir.path());
    RegisterResource(ResourceKind::Bitmap, 8027, "panel.png");
    RegisterResource(ResourceKind::Bitmap, 8028, "missing.png");

    MemoryDc dc(10, 10);
    dc.FillSolidRect({0, 0, 10, 10}, Rgb(255, 255, 255));
    EXPECT_TRUE(PaintBitmapPlugin(dc, 8027, 4));
    EXPECT_FALSE(PaintBitmapPlugin(dc, 8028, 0));
    EXPECT_FALSE(PaintBitmapPlugin(dc, 9999, 0));
    const Image out = dc.GetImage();
    SetResourceBase({});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 4 && y < 6;
            EXPECT_EQ(out.GetPixel(x, y), inside ? Rgb(255, 0, 0) : Rgb(255, 255, 255)) << x << "," << y;
        }
}
