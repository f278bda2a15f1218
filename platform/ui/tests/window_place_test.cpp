/*
 * Checks how a dialog covers the primary screen and returns to its saved place, how menu items
 * hold their check pictures, how a memory surface exposes its pixels, and how a message handler
 * can veto a move. The tests share no objects: each calls InitUi first, then builds its own
 * dialog, menu or surface. Dialog state flows through plain values, so a rectangle set by one call
 * is compared with what a later call reads back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/screen_capture.h"
#include "platform/ui/window_place.h"

namespace ui = platform::ui;

TEST(WindowPlace, CoverTheScreenThenTakeTheSavedPlaceBack) {
    ui::InitUi();
    ui::Dialog dlg;
    dlg.SetTemplate("cover", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, {300, 200});
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.MoveWindow(40, 50, 300, 200);
    dlg.ShowWindow(ui::SW_SHOW);
    // Taken before covering, since the restore at the end has only this copy to go by. MoveWindow
    // takes width and height while Rect holds edges: 40 + 300 gives right 340, 50 + 200 gives
    // bottom 250.
    ui::WindowPlacement saved;
    ASSERT_TRUE(ui::GetWindowPlacement(dlg, saved));
    EXPECT_EQ(saved.showCmd, ui::SW_SHOWNORMAL);
    EXPECT_EQ(saved.rcNormalPosition, (ui::Rect{40, 50, 340, 250}));

    ui::CoverPrimaryScreen(dlg);
    const ui::Size screen = ui::PrimaryScreenSize();
    EXPECT_TRUE(ui::IsCoveringPrimaryScreen(dlg));
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetWindowRect(), (ui::Rect{0, 0, screen.cx, screen.cy}));
    ui::Point p{17, 23};
    dlg.ClientToScreen(p);
    EXPECT_EQ(p, (ui::Point{17, 23})) << "client and screen coordinates agree";

    ui::SetTopMostNoActivate(dlg, true);
    EXPECT_TRUE(dlg.IsTopMost());
    EXPECT_TRUE(dlg.IsWindowVisible());
    ui::SetTopMostNoActivate(dlg, false);
    EXPECT_FALSE(dlg.IsTopMost());
    EXPECT_TRUE(dlg.IsWindowVisible());

    // Hidden first, so that being visible afterwards can only come from the placement's
    // SW_SHOWNORMAL.
    dlg.ShowWindow(ui::SW_HIDE);
    ASSERT_TRUE(ui::SetWindowPlacement(dlg, saved));
    EXPECT_FALSE(ui::IsCoveringPrimaryScreen(dlg));
    EXPECT_TRUE(dlg.IsWindowVisible()) << "the placement shows the window again";
    EXPECT_EQ(dlg.GetWindowRect(), saved.rcNormalPosition);
    dlg.DestroyWindow();
}

TEST(WindowPlace, MenuCheckPicturesFollowTheCheck) {
    ui::InitUi();
    ui::PopupMenu menu;
    menu.Append(1025, "确定选区");
    EXPECT_TRUE(menu.SetItemBitmaps(1025, "plain.bmp", "ticked.bmp"));
    // 1027 was never appended, so there is no item to take the pictures.
    EXPECT_FALSE(menu.SetItemBitmaps(1027, "plain.bmp", "ticked.bmp"));
    EXPECT_EQ(menu.Item(1025)->bitmap, "plain.bmp");
    EXPECT_EQ(menu.Item(1025)->checkedBitmap, "ticked.bmp");
    EXPECT_FALSE(menu.Item(1025)->checked);
    EXPECT_TRUE(menu.CheckItem(1025));
    EXPECT_TRUE(menu.Item(1025)->checked);
}

TEST(WindowPlace, MemorySurfacePixelsAreWrittenInPlace) {
    ui::InitUi();
    ui::MemoryDc dc(5, 3);
    dc.FillSolidRect({0, 0, 5, 3}, ui::Rgb(10, 20, 30));
    std::size_t stride = 0;
    std::uint32_t* px = dc.Bits32(&stride);
    ASSERT_NE(px, nullptr);
    // Stride counts bytes: 5 pixels of 4 bytes need 20, and a longer, padded row is accepted too.
    ASSERT_GE(stride, 20u);
    EXPECT_EQ(px[0] & 0xFFFFFFu, 0x0A141Eu) << "0xRRGGBB";
    // Steps through a byte pointer because adding 2 * stride to a 32-bit pointer would go four
    // times too far.
    auto* row2 = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(px) + 2 * stride);
    row2[4] = 0xFF0000FFu;
    dc.SetPixel(0, 0, ui::Rgb(1, 2, 3));  // drawing goes on afterwards
    const ui::Image out = dc.GetImage();
    EXPECT_EQ(out.GetPixel(4, 2), ui::Rgb(0, 0, 255));
    EXPECT_EQ(out.GetPixel(0, 0), ui::Rgb(1, 2, 3));
    EXPECT_EQ(ui::PrimaryScreenPixelSize(), ui::PrimaryScreenSize()) << "no scaling offscreen";
}

namespace {
// Keeps its place once pinned (WM_WINDOWPOSCHANGING); counts what it is asked.
class PinnedDialog : public ui::Dialog {
public:
    int asked = 0;
    bool pinned = false;
    ui::LResult WindowProc(const ui::Message& m) override {
        if (m.id == ui::WM_WINDOWPOSCHANGING) {
            ++asked;
            // lParam points at the caller's WindowPos, so the flag set here takes effect in place;
            // or-ing keeps the other flags.
            if (pinned) reinterpret_cast<ui::WindowPos*>(m.lParam)->flags |= ui::SWP_NOMOVE;
            return 0;
        }
        return ui::Dialog::WindowProc(m);
    }
};
}  // namespace

TEST(WindowPlace, AHandlerThatAddsNoMoveKeepsTheWindowInPlace) {
    ui::InitUi();
    PinnedDialog dlg;
    dlg.SetTemplate("pinned", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, {300, 200});
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_EQ(dlg.asked, 1) << "showing asks too";
    dlg.MoveWindow(40, 50, 300, 200);
    ui::PumpMessages();
    EXPECT_EQ(dlg.GetWindowRect(), (ui::Rect{40, 50, 340, 250}));
    dlg.pinned = true;
    // Unpinned, this would give {140, 150, 440, 350}.
    dlg.MoveWindow(140, 150, 300, 200);  // as a caption drag would
    ui::PumpMessages();
    EXPECT_EQ(dlg.GetWindowRect(), (ui::Rect{40, 50, 340, 250}));
    dlg.MoveWindow(40, 50, 310, 210);  // the size still changes
    ui::PumpMessages();
    EXPECT_EQ(dlg.GetWindowRect(), (ui::Rect{40, 50, 350, 260}));
    EXPECT_EQ(dlg.asked, 3);
    dlg.DestroyWindow();
}
