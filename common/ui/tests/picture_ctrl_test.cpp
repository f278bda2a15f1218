/*
 * Drives a picture control through its memory, stream, file and resource loaders and checks the
 * return value, the last error and the pixels drawn. One control goes through the whole sequence,
 * so each step also shows what the load before it left behind. The second test loads files of
 * several sizes and compares the number of bytes held.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "commonui/picture_ctrl.h"
#include "platform/ui/app.h"
#include "platform/ui/testing.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;

namespace {
// The colour is 0xAARRGGBB. Real PNG bytes are needed because the loaders take encoded data, not
// pixels.
std::vector<std::uint8_t> png(int w, int h, std::uint32_t argb) {
    std::vector<std::uint32_t> px(std::size_t(w * h), argb);
    return ui::Image::FromArgb(w, h, px.data()).EncodePng();
}
}  // namespace

TEST(PictureCtrl, LoadsReplaceAndFailuresLeaveItBlank) {
    ui::Window host;
    ASSERT_TRUE(host.Create("h", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 220, 220}, nullptr));
    CPictureCtrl pic;
    ASSERT_TRUE(pic.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 200, 200}, &host, 1));
    auto red = png(100, 50, 0xFFFF0000u), blue = png(10, 10, 0xFF0000FFu);
    ASSERT_EQ(pic.LoadFromData(red.data(), red.size()), 1);
    ui::Image img = ui::testing::Render(pic.GetSafeHwnd());
    EXPECT_EQ(img.GetPixel(199, 199), ui::Rgb(255, 0, 0));  // 100 x 50 stretched over 200 x 200

    std::stringstream stream(std::string(blue.begin(), blue.end()));
    ASSERT_EQ(pic.LoadFromStream(&stream), 1);
    EXPECT_EQ(ui::testing::Render(pic.GetSafeHwnd()).GetPixel(100, 100), ui::Rgb(0, 0, 255));

    // A failed load also drops the blue picture loaded before it.
    EXPECT_EQ(pic.LoadFromStream(nullptr), 0);
    EXPECT_EQ(pic.GetLastError(), CPictureCtrl::kErrorInvalidAddress);
    EXPECT_FALSE(pic.IsLoaded());
    EXPECT_NE(ui::testing::Render(pic.GetSafeHwnd()).GetPixel(100, 100), ui::Rgb(0, 0, 255));

    EXPECT_EQ(pic.LoadFromFile("/nonexistent/p.png"), 0);
    EXPECT_EQ(pic.GetLastError(), CPictureCtrl::kErrorFileNotFound);
    EXPECT_EQ(pic.LoadFromResource(ui::ResourceKind::Png, 424242), 0);
    // The unknown id replaces the file-not-found error with success, so only the returned 0 tells
    // that this load failed.
    EXPECT_EQ(pic.GetLastError(), CPictureCtrl::kErrorSuccess);

    // Undecodable bytes are held but draw nothing.
    ASSERT_EQ(pic.LoadFromData("not a picture", 13), 1);
    ui::MemoryDc dc(10, 10);
    dc.FillSolidRect({0, 0, 10, 10}, 0);
    // The result tells whether data is held, not whether something was drawn: true here, false
    // after FreeImage.
    EXPECT_TRUE(pic.PaintBackground(dc));
    EXPECT_EQ(dc.GetImage().GetPixel(5, 5), 0u);
    pic.FreeImage();
    EXPECT_FALSE(pic.PaintBackground(dc));
}

TEST(PictureCtrl, FileOfExactlyOnePieceIsReadWhole) {
    testkit::TempDir dir("uipicctrl");
    // An empty file still loads with 1. 1025 is one byte past 1024, and 5000 leaves a rest of 904
    // after four times 1024.
    for (std::size_t size : {std::size_t(0), std::size_t(1024), std::size_t(1025), std::size_t(5000)}) {
        SCOPED_TRACE(size);
        dir.write("f.bin", std::string(size, 'x'));
        CPictureCtrl pic;
        EXPECT_EQ(pic.LoadFromFile((dir.path() / "f.bin").string()), 1);
        EXPECT_EQ(pic.GetDataSize(), size);
    }
}
