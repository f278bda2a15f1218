/*
 * Builds GIFs in memory and tests them at two levels: the walker that counts and cuts frames in
 * raw bytes, and the control that shows or plays the picture. The fixture gives each control test
 * a visible host window and a fresh child control. Still pictures can be checked right after
 * drawing, while animation is followed by pumping messages until a frame number or a pixel colour
 * appears.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "commonui/gif_blocks.h"
#include "commonui/picture_ex.h"
#include "gif_maker.h"
#include "platform/ui/app.h"
#include "platform/ui/gdi.h"
#include "platform/ui/testing.h"
#include "testkit/picture_bytes.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

// Frames refer to these colours by index: 0 red, 1 green, 2 blue, 3 white.
const std::vector<gif::Rgb> kPalette{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// Makes a frame filled with one palette index, so that a single pixel tells which frame is
// showing. The delay is in hundredths of a second, as GIF stores it.
giftest::FrameLayout frame(int l, int t, int w, int h, std::uint8_t index, int delay, int disposal = 0) {
    giftest::FrameLayout f;
    f.left = l;
    f.top = t;
    f.width = w;
    f.height = h;
    f.pixels.assign(std::size_t(w * h), index);
    f.control = true;
    f.delay = delay;
    f.disposalMethod = disposal;
    return f;
}

struct PictureExTest : ::testing::Test {
    ui::Window host;
    CPictureEx pic;
    void SetUp() override {
        ASSERT_TRUE(host.Create("h", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 200, 200}, nullptr));
        ASSERT_TRUE(pic.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {5, 5, 15, 15}, &host, 1));
    }
    // Renders the control anew on each call, so two calls may see different frames while an
    // animation plays.
    ui::ColorRef at(int x, int y) { return ui::testing::Render(pic.GetSafeHwnd()).GetPixel(x, y); }
};

}  // namespace

TEST(GifBlocks, CutsEachFrameWithItsControlValues) {
    auto bytes = giftest::makeGif(8, 8, kPalette, {frame(0, 0, 8, 8, 0, 3, 2), frame(2, 3, 4, 2, 1, 20, 3)});
    gifblocks::Walker w(bytes.data(), bytes.size());
    ASSERT_TRUE(w.IsGif());
    EXPECT_EQ(w.CountFrames(), 2);
    auto cuts = w.CutFrames();
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[1].left, 2);
    EXPECT_EQ(cuts[1].top, 3);
    EXPECT_EQ(cuts[1].width, 4);
    EXPECT_EQ(cuts[0].delay, 3);
    EXPECT_EQ(cuts[0].disposal, 2);
    EXPECT_EQ(cuts[1].disposal, 3);
    EXPECT_EQ(cuts[1].gif.back(), 0x3B);
    // Each cut is a GIF of one frame.
    gifblocks::Walker one(cuts[1].gif.data(), cuts[1].gif.size());
    EXPECT_EQ(one.CountFrames(), 1);
    // A broken length ends the count there; data that is not a GIF has none.
    auto broken = bytes;
    // Losing the last five bytes damages only the second frame, so the first one still counts.
    broken.resize(bytes.size() - 5);
    EXPECT_EQ(gifblocks::Walker(broken.data(), broken.size()).CountFrames(), 1);
    EXPECT_EQ(gifblocks::Walker(reinterpret_cast<const std::uint8_t*>("\x89PNG...."), 8).CountFrames(), 0);
    // Cuts every shorter prefix, from no bytes to one byte short. The results are ignored: the
    // walker only has to get through each of them.
    for (std::size_t n = 0; n < bytes.size(); ++n) gifblocks::Walker(bytes.data(), n).CutFrames();
}

TEST(GifBlocks, FrameWaits) {
    // The delays -1, 0, 3 and 4 all become 100 ms. From 5 on the delay is multiplied by ten, so 5
    // gives 50 ms and 20 gives 200 ms.
    const struct { int delay, ms; } cases[] = {{-1, 100}, {0, 100}, {3, 100}, {4, 100}, {5, 50}, {20, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        EXPECT_EQ(CPictureEx::FrameWaitMs(c.delay), c.ms);
    }
}

TEST_F(PictureExTest, StillPicturesAndOneFrameGifsAreDrawnAtOnce) {
    testkit::TempDir dir("picex");
    const std::string files[] = {dir.write("pic.bmp", testkit::SamplePicture("pic.bmp")).string(),
                                 std::string(SUITE_SOURCE_DIR) + "/platform/ui/tests/data/pic.jpg"};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ASSERT_EQ(pic.Load(file), 1);
        EXPECT_FALSE(pic.IsGIF());
        EXPECT_EQ(pic.GetSize(), (ui::Size{4, 2}));
        EXPECT_EQ(pic.GetClientRect(), (ui::Rect{0, 0, 4, 2}));  // the control takes the picture's size
        EXPECT_EQ(pic.Draw(), 1);
        // A threshold on red instead of an exact colour, because JPEG is lossy.
        EXPECT_GT(ui::GetRValue(at(0, 0)), 200u);
    }
    auto one = giftest::makeGif(6, 6, kPalette, {frame(0, 0, 6, 6, 2, 0)});
    ASSERT_EQ(pic.Load(one.data(), one.size()), 1);
    EXPECT_TRUE(pic.IsGIF());
    EXPECT_FALSE(pic.IsAnimatedGIF());
    // The count is 0, not 1, for a GIF with a single frame, although the walker counts one frame
    // in such data.
    EXPECT_EQ(pic.GetFrameCount(), 0);
    EXPECT_EQ(pic.Draw(), 1);
    EXPECT_EQ(at(3, 3), ui::Rgb(0, 0, 255));
    EXPECT_EQ(pic.Load("/nonexistent.gif"), 0);
    // The failed load has also dropped the GIF shown before, so there is nothing to draw.
    EXPECT_EQ(pic.Draw(), 0);
}

TEST_F(PictureExTest, AnimationPlaysStopsAndResumesWhereItStopped) {
    auto anim = giftest::makeGif(6, 6, kPalette,
                                 {frame(0, 0, 6, 6, 0, 5), frame(0, 0, 6, 6, 1, 5), frame(0, 0, 6, 6, 2, 5)});
    ASSERT_EQ(pic.Load(anim.data(), anim.size()), 1);
    EXPECT_TRUE(pic.IsAnimatedGIF());
    EXPECT_EQ(pic.GetFrameCount(), 3);
    EXPECT_EQ(pic.GetBkColor(), ui::GetSysColor(ui::COLOR_BTNFACE));
    // For an animation 0 is no failure: the call has started playback, as the next check shows.
    // Still pictures return 1.
    EXPECT_EQ(pic.Draw(), 0);
    EXPECT_TRUE(pic.IsPlaying());
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return pic.GetCurrentFrame() == 1; }, 3s));
    // Gives the green frame up to a second to appear. The outcome isn't asserted, and the checks
    // below work from whichever frame playback stops at.
    ui::PumpMessagesUntil([&] { return at(3, 3) == ui::Rgb(0, 255, 0); }, 1s);
    pic.Stop();
    EXPECT_FALSE(pic.IsPlaying());
    int stoppedAt = pic.GetCurrentFrame();
    // Each frame waits 50 ms, so 120 ms would be enough for two changes if playback were still
    // running.
    ui::PumpMessagesFor(120ms);
    EXPECT_EQ(pic.GetCurrentFrame(), stoppedAt);
    pic.Draw();
    // The first frame drawn after resuming is the one it stopped at.
    const ui::ColorRef colours[3] = {ui::Rgb(255, 0, 0), ui::Rgb(0, 255, 0), ui::Rgb(0, 0, 255)};
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return at(3, 3) == colours[stoppedAt]; }, 1s));
    pic.UnLoad();
    EXPECT_FALSE(pic.IsPlaying());
    EXPECT_EQ(pic.GetFrameCount(), 0);
}

TEST_F(PictureExTest, PaintRectShowsThatPartAtTheCorner) {
    // A 70 x 50 still picture: green with a blue square from (10, 10).
    std::vector<std::uint32_t> px(70 * 50, 0xFF00FF00u);
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 60; ++x) px[std::size_t(y * 70 + x)] = 0xFF0000FFu;
    auto bytes = ui::Image::FromArgb(70, 50, px.data()).EncodePng();
    ASSERT_EQ(pic.Load(bytes.data(), bytes.size()), 1);
    pic.Draw();
    // Picture pixel (10, 10) moves to the control's corner and (59, 39) to (49, 29). The point
    // (55, 35) lies outside this 50 x 30 part, so it must not be blue.
    pic.SetPaintRect({10, 10, 60, 40});
    pic.Invalidate();
    EXPECT_EQ(at(0, 0), ui::Rgb(0, 0, 255));
    EXPECT_EQ(at(49, 29), ui::Rgb(0, 0, 255));
    EXPECT_NE(at(55, 35), ui::Rgb(0, 0, 255));
}
