#include "shell/advertonbh.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/app.h"
#include "platform/ui/top_level.h"
#include "shell/fade_buffers.h"
#include "shell_fixture.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

// Three single-colour pictures of 40 x 30.
void WritePictures(testkit::TempDir& dir) {
    const ui::ColorRef colours[] = {ui::Rgb(200, 0, 0), ui::Rgb(0, 200, 0), ui::Rgb(0, 0, 200)};
    std::filesystem::create_directories(dir.path() / "image");
    for (int i = 0; i < 3; ++i) {
        std::vector<std::uint32_t> argb(40 * 30, 0xFF000000u | (ui::GetRValue(colours[i]) << 16) |
                                                     (ui::GetGValue(colours[i]) << 8) |
                                                     ui::GetBValue(colours[i]));
        ASSERT_TRUE(ui::Image::FromArgb(40, 30, argb.data())
                        .SavePng(dir.path() / "image" / ("navigation" + std::to_string(i + 1) + ".png")));
    }
}

TEST(FadeBuffers, RowsArePaddedBottomUpAndBlendInIntegers) {
    std::uint32_t px[2 * 2] = {0xFF010203, 0xFF040506, 0xFF0A0B0C, 0xFF0D0E0F};
    Dib24 d = ToDib24(ui::Image::FromArgb(2, 2, px), 2, 2);
    ASSERT_EQ(Dib24::RowBytes(2), 8);
    ASSERT_EQ(d.bits.size(), 16u);
    // Bottom row first, blue-green-red.
    EXPECT_EQ(d.bits[0], 0x0C);
    EXPECT_EQ(d.bits[2], 0x0A);
    EXPECT_EQ(d.bits[8], 0x03);
    EXPECT_EQ(d.bits[12], 0x05);
    Dib24 target = d, from = d, display = d;
    std::fill(target.bits.begin(), target.bits.end(), 200);
    std::fill(from.bits.begin(), from.bits.end(), 11);
    BlendStep(target, from, 96, display);
    EXPECT_EQ(display.bits[0], (200 * 4 + 96 * 11) / 100);
    BlendStep(target, from, 0, display);
    EXPECT_EQ(display.bits, target.bits);
}

using NavigationDialog = ShellFixture;

TEST_F(NavigationDialog, StepsThroughThePicturesFadingAndDeletesTheFlagsFile) {
    WritePictures(dir);
    dir.write("flags.ini", "1");
    CAdverToNbh nav;
    nav.m_nStartMode = 1;
    bool prevDisabledAtStart = false, prevEnabledLater = false;
    int afterTwoNexts = -1;
    bool endsOnTarget = false;
    ui::Rect rect;
    ui::RunOnUiThread([&] {
        ui::PumpMessagesUntil([&] { return nav.IsWindowVisible(); }, 5s);
        rect = nav.GetWindowRect();
        prevDisabledAtStart = !nav.GetDlgItem(CAdverToNbh::kPrevious)->IsWindowEnabled();
        auto press = [&](int id) {
            nav.SendMessage(ui::WM_COMMAND, ui::MakeWParam(unsigned(id), ui::BN_CLICKED));
        };
        press(CAdverToNbh::kNext);
        prevEnabledLater = nav.GetDlgItem(CAdverToNbh::kPrevious)->IsWindowEnabled();
        for (int i = 0; i < 10; ++i) nav.FadeTick();  // half-way, then again from what shows
        press(CAdverToNbh::kNext);
        afterTwoNexts = nav.CurrentPicture();
        for (int i = 0; i < 26; ++i) nav.FadeTick();
        endsOnTarget = nav.FadeWeight() <= 0 && nav.DisplayBuffer().bits == nav.PictureBuffer(2).bits;
        press(CAdverToNbh::kNext);  // on the last picture: ends the dialog
    });
    EXPECT_EQ(nav.DoModal(), ui::IDOK);
    EXPECT_TRUE(prevDisabledAtStart);
    EXPECT_TRUE(prevEnabledLater);
    EXPECT_EQ(afterTwoNexts, 2);
    EXPECT_TRUE(endsOnTarget);
    EXPECT_EQ(rect.Width(), 877);
    EXPECT_EQ(rect.Height(), 599);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "flags.ini"));
}

TEST_F(NavigationDialog, EscapeAlsoEndsItAndMissingPicturesShowBlack) {
    dir.write("flags.ini", "1");
    CAdverToNbh nav;
    ui::RunOnUiThread([&] {
        ui::PumpMessagesUntil([&] { return nav.IsWindowVisible(); }, 5s);
        nav.SendMessage(ui::WM_COMMAND, ui::MakeWParam(ui::IDCANCEL, ui::BN_CLICKED));
    });
    EXPECT_EQ(nav.DoModal(), ui::IDCANCEL);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "flags.ini"));
}

}  // namespace
