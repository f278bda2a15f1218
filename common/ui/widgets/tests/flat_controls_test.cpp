/*
 * Checks colour arithmetic, the drawing of a flat combo button, the hover state of a flat edit and
 * a few plugin helpers. Drawing is checked by reading single pixels back from a memory surface.
 * The edit gets its messages directly, so each state change can be tested at once, while the wait
 * dialog is run by pumping the queue. Message boxes are observed through a hook that records their
 * arguments.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "widgets/flat_controls.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

TEST(ColourArithmetic, HlsRoundTripsAndTransformsTowardsTheEnds) {
    for (ui::ColorRef c : {ui::Rgb(15, 153, 200), ui::Rgb(255, 0, 0), ui::Rgb(0, 128, 255), ui::Rgb(240, 240, 240)}) {
        SCOPED_TRACE(c);
        const ui::ColorRef back = TransformHls(c, 0, 0);
        // Hue and saturation are packed into single bytes, so the trip to HLS and back loses a
        // little to rounding; 3 per channel is allowed.
        EXPECT_NEAR(int(ui::GetRValue(back)), int(ui::GetRValue(c)), 3);
        EXPECT_NEAR(int(ui::GetGValue(back)), int(ui::GetGValue(c)), 3);
        EXPECT_NEAR(int(ui::GetBValue(back)), int(ui::GetBValue(c)), 3);
    }
    const std::uint32_t grey = RgbToHls(ui::Rgb(128, 128, 128));
    EXPECT_EQ(grey & 0xFF, 0u);           // hue
    EXPECT_EQ((grey >> 16) & 0xFF, 0u);   // saturation
    // The second argument moves lightness: 100 takes mid grey all the way to white, and -100 takes
    // it to black.
    EXPECT_EQ(TransformHls(ui::Rgb(128, 128, 128), 100, 0), ui::Rgb(255, 255, 255));
    EXPECT_EQ(TransformHls(ui::Rgb(128, 128, 128), -100, 0), ui::Rgb(0, 0, 0));
    // The full circle is scaled to a byte: 240 * 255 / 360 = 170.
    EXPECT_EQ(RgbToHls(ui::Rgb(0, 0, 255)) & 0xFF, 170u);  // 240 degrees
}

TEST(DrawButton, FlatComboArrowFollowsTheState) {
    const ui::ColorRef window = ui::GetSysColor(ui::COLOR_WINDOW);
    const ui::ColorRef shadow = ui::GetSysColor(ui::COLOR_BTNSHADOW);
    const ui::ColorRef highlight = ui::GetSysColor(ui::COLOR_HIGHLIGHT);
    // Compared with 0x802, adding 0x200 changes the outline to the shadow colour, adding 0x5000
    // gives a highlighted outline with a light arrow, and adding 0x100 greys the arrow but leaves
    // the outline alone.
    const struct {
        std::uint16_t flags;
        ui::ColorRef outline, arrow;
    } cases[] = {
        {0x802, window, ui::GetSysColor(ui::COLOR_BTNTEXT)},
        {0xA02, shadow, ui::GetSysColor(ui::COLOR_BTNTEXT)},
        {0x5802, highlight, ui::Rgb(240, 240, 240)},
        {0x902, window, ui::GetSysColor(ui::COLOR_GRAYTEXT)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        ui::MemoryDc dc(20, 20);
        // A pixel that Draw leaves untouched reads back as this fill.
        dc.FillSolidRect({0, 0, 20, 20}, ui::Rgb(1, 2, 3));
        CDrawButton(c.flags, {0, 0, 20, 20}).Draw(dc);
        const ui::Image img = dc.GetImage();
        EXPECT_EQ(img.GetPixel(0, 10), c.outline);
        EXPECT_EQ(img.GetPixel(10, 12), c.arrow);  // the arrow's top line at y = 20 / 2 + 2
    }
}

TEST(FlatEdit, HoverFollowsTheMouseUnlessFocused) {
    ui::Window parent;
    ASSERT_TRUE(parent.Create("p", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 200, 60}, nullptr));
    CEditFlat edit;
    ASSERT_TRUE(edit.Create(ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 150, 32}, &parent, 8010));
    ui::PumpMessagesFor(10ms);
    edit.SendMessage(ui::WM_KILLFOCUS, 0, 0);  // the window may have given it the focus
    EXPECT_FALSE(edit.IsHover());
    edit.SendMessage(ui::WM_MOUSEMOVE, 0, ui::MakeLParam(5, 5));
    EXPECT_TRUE(edit.IsHover());
    // Holding the capture lets the edit receive moves outside its own rectangle; without it the
    // move to x = 500, beyond the 150-pixel width, would not reach it in real use and the hover
    // would stay on.
    EXPECT_EQ(ui::GetCapture(), edit.GetSafeHwnd());
    edit.SendMessage(ui::WM_MOUSEMOVE, 0, ui::MakeLParam(500, 5));  // left the control
    EXPECT_FALSE(edit.IsHover());
    EXPECT_NE(ui::GetCapture(), edit.GetSafeHwnd());
    edit.SendMessage(ui::WM_SETFOCUS, 0, 0);
    EXPECT_TRUE(edit.HasFocusFlag() && edit.IsHover());
    edit.SendMessage(ui::WM_MOUSEMOVE, 0, ui::MakeLParam(500, 5));
    EXPECT_TRUE(edit.IsHover());  // focused: mouse moves change nothing
    edit.SendMessage(ui::WM_KILLFOCUS, 0, 0);
    // The last move was outside the control, so losing the focus has to clear the hover together
    // with the focus flag.
    EXPECT_FALSE(edit.HasFocusFlag() || edit.IsHover());
}

TEST(PluginHelpers, HintMessageIconByKindAndNothingForOthers) {
    std::vector<ui::MessageBoxCall> calls;
    ui::SetMessageBoxHook([&](const ui::MessageBoxCall& c) {
        calls.push_back(c);
        return ui::IDOK;
    });
    // Five kinds are tried but three boxes are expected: 3 and -1 show nothing.
    for (int kind : {0, 1, 2, 3, -1}) ShowHintMessage(0, "提示" + std::to_string(kind), kind);
    // The hook holds a reference to the local vector, so it is removed before that vector goes out
    // of scope.
    ui::SetMessageBoxHook(nullptr);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].flags, ui::MB_OK | ui::MB_ICONINFORMATION);
    EXPECT_EQ(calls[1].flags, ui::MB_OK | ui::MB_ICONWARNING);
    EXPECT_EQ(calls[2].flags, ui::MB_OK | ui::MB_ICONERROR);
    EXPECT_EQ(calls[2].text, "提示2");
    EXPECT_EQ(calls[0].caption, "岚帆台温馨提示");
}

TEST(PluginHelpers, PluginWaitDialogStaysWhereItIsPut) {
    CPluginWaitfordlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.ShowWindow(ui::SW_SHOW);
    ui::PumpMessagesFor(20ms);
    dlg.MoveWindow(7, 9, dlg.GetWidth(), dlg.GetHeight(), true);
    // Forces a repaint after the move: a dialog that placed itself again while painting would no
    // longer have its left edge at 7.
    dlg.Invalidate(true);
    ui::PumpMessagesFor(30ms);
    EXPECT_EQ(dlg.GetWindowRect().left, 7);
    dlg.EndWait();
    ui::PumpMessagesFor(20ms);
}

TEST(PluginHelpers, ReadKeyCopiesTheValueWithoutTerminator) {
    // The process id keeps test runs that share a temporary directory from writing to the same
    // file.
    const std::string path = std::string(::testing::TempDir()) + "widgets_readkey_" + std::to_string(::getpid()) + ".xml";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<Info>\r\n<url>http://a.example/</url>\r\n</Info>\r\n", f);
        // Closing flushes the text to disk before ReadKey opens the file by its path.
        std::fclose(f);
    }
    char buffer[8];
    // The filler shows how far ReadKey writes: with a limit of 4 it stores "http", and the fifth
    // byte is still '#', so neither a terminator nor more text followed.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_TRUE(ReadKey(path, "Info", "url", buffer, 4));
    EXPECT_EQ(std::string(buffer, 5), "http#");
    EXPECT_FALSE(ReadKey(path, "Info", "none", buffer, sizeof buffer));
    EXPECT_FALSE(ReadKey(path + ".missing", "Info", "url", buffer, sizeof buffer));
    std::remove(path.c_str());
}
