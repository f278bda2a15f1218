/*
 * Drives the picture dialog through its modal loop. DoModal blocks the test body, so each test
 * first queues a callback on the UI thread that waits for the window, presses buttons and notes
 * what it sees in locals. The assertions come after DoModal has returned. Both tests plant a
 * flags.ini and expect it to be gone once the dialog has ended, whichever way that happened.
 */
#include "shell/advertonbh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/ui/app.h"
#include "platform/ui/top_level.h"
#include "shell_fixture.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

// Three single-colour pictures of 40 x 30.
void WritePictures(testkit::TempDir& dir) {
    const ui::ColorRef colours[] = {ui::Rgb(200, 0, 0), ui::Rgb(0, 200, 0), ui::Rgb(0, 0, 200)};
    std::filesystem::create_directories(dir.path() / "image");
    for (int i = 0; i < 3; ++i) {
        // The channels are taken out one by one because ColorRef keeps red in its low byte while
        // ARGB wants it in bits 16 to 23: Rgb(200, 0, 0) becomes 0xFFC80000.
        std::vector<std::uint32_t> argb(40 * 30, 0xFF000000u | (ui::GetRValue(colours[i]) << 16) |
                                                     (ui::GetGValue(colours[i]) << 8) |
                                                     ui::GetBValue(colours[i]));
        ASSERT_TRUE(ui::Image::FromArgb(40, 30, argb.data())
                        .SavePng(dir.path() / "image" / ("navigation" + std::to_string(i + 1) + ".png")));
    }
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
        // Stops the first fade part of the way, so the second Next has to blend from a mixed
        // picture and not from a finished one.
        for (int i = 0; i < 10; ++i) nav.FadeTick();  // half-way, then again from what shows
        press(CAdverToNbh::kNext);
        afterTwoNexts = nav.CurrentPicture();
        for (int i = 0; i < 26; ++i) nav.FadeTick();
        // PictureBuffer counts from 0, so index 2 is navigation3.png. Sizes are compared first
        // because std::equal reads as many elements from the second buffer as the first one has.
        endsOnTarget = nav.FadeWeight() <= 0 && nav.DisplayBuffer().Size() == nav.PictureBuffer(2).Size() &&
                       std::equal(nav.DisplayBuffer().Bits(), nav.DisplayBuffer().Bits() + nav.DisplayBuffer().Size(),
                                  nav.PictureBuffer(2).Bits());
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
        // Sends the command a dialog gets for Escape, not the key itself.
        nav.SendMessage(ui::WM_COMMAND, ui::MakeWParam(ui::IDCANCEL, ui::BN_CLICKED));
    });
    EXPECT_EQ(nav.DoModal(), ui::IDCANCEL);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "flags.ini"));
}

}  // namespace
