#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <string>

#include "platform/ui/dib.h"
#include "platform/ui/image.h"
#include "snapreader/region_reader.h"
#include "drawn_screen.h"
#include "testkit/temp_dir.h"

using namespace snapreader;

namespace {

// A 640 x 200 "screen": the amount at (20, 20), a serial at (20, 110) and, as
// the selection paints it, a size text at the top of the picture.
platform::ui::Dib24 Screen() {
    return DrawnScreen(640, 200, {{20, 60, "1,234.50"}, {20, 150, "20261227000001"}});
}

}  // namespace

TEST(RegionReader, ReadsTheAmountAndTheSerialOffTheFrozenScreen) {
    testkit::TempDir dir("snapread");
    const auto grab = Screen();
    const auto file = dir.path() / "temp.bmp";
    RegionText r = ReadRegion(grab, {10, 15, 250, 75}, file, dir.str() + "/");
    ASSERT_EQ(r.error, platform::ocr::OcrError::Ok);
    EXPECT_EQ(r.text, "1234.50");
    r = ReadRegion(grab, {10, 105, 400, 165}, file, dir.str() + "/");
    EXPECT_EQ(r.text, "20261227000001");
}

TEST(RegionReader, AFailedCleanUpStillReadsTheRegionAsCaptured) {
    testkit::TempDir dir("snapunclean");
    const auto file = dir.path() / "temp.bmp";
    bool tried = false;
    const RegionText r = ReadRegion(Screen(), {10, 15, 250, 75}, file, dir.str() + "/",
                                    [&](const std::filesystem::path&) { return !(tried = true); });
    EXPECT_TRUE(tried);
    ASSERT_EQ(r.error, platform::ocr::OcrError::Ok);
    EXPECT_EQ(r.text, "1234.50");
}

TEST(RegionReader, EmptyRectangleAfterACaptureGivesNothing) {
    testkit::TempDir dir("snapempty");
    const auto grab = Screen();
    const auto file = dir.path() / "temp.bmp";
    ASSERT_TRUE(CutRegion(grab, {10, 15, 250, 75}, file));
    EXPECT_TRUE(std::filesystem::exists(file));
    for (Region empty : {Region{100, 100, 100, 100}, Region{100, 100, 101, 140}, Region{700, 10, 800, 50}}) {
        const RegionText r = ReadRegion(grab, empty, file, dir.str() + "/");
        EXPECT_EQ(r.text, "");
        EXPECT_EQ(r.error, platform::ocr::OcrError::Ok);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST(RegionReader, CutLeavesTheFrameLinesOutAndIsBlackAndWhite) {
    testkit::TempDir dir("snapcut");
    platform::ui::Dib24 grab(50, 40);  // black
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) grab.SetPixel(x, y, (x + y) % 2 ? 0x818181 : 0x808081);
    const auto file = dir.path() / "temp.bmp";
    ASSERT_TRUE(CutRegion(grab, {-5, 3, 60, 20}, file));  // clipped to the grab
    platform::ui::Image back;
    ASSERT_TRUE(back.Load(file));
    EXPECT_EQ(back.GetWidth(), 50);
    EXPECT_EQ(back.GetHeight(), 15);
    const auto dib = platform::ui::Dib24::FromImage(back);
    EXPECT_EQ(dib.GetPixel(0, 0) & 0xFFFFFF, (0 + 5) % 2 ? 0xFFFFFFu : 0u);
    EXPECT_EQ(dib.GetPixel(1, 0) & 0xFFFFFF, (1 + 5) % 2 ? 0xFFFFFFu : 0u);
}
