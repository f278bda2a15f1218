// The multi-line tip and the picture window on dialogs of their own.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/image.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing.h"
#include "quicktill_kit/mfec_tooltip.h"
#include "quicktill_kit/trans_pic_dlg.h"
#include "testkit/temp_dir.h"

using namespace platform::ui;
namespace ui_testing = platform::ui::testing;

namespace {

constexpr ColorRef kTipBack = Rgb(255, 248, 243);

// A bare dialog with one control (id 10) and a tip of one 20-byte line for it.
struct TipPage {
    Dialog dlg;
    Static control;
    CMFECToolTip tip;
    TipPage(Size client, Rect controlRect) {
        InitUi();
        dlg.SetTemplate("tip", WS_POPUP, client);
        dlg.CreateModeless();
        control.Create("", WS_CHILD | WS_VISIBLE, controlRect, &dlg, 10);
        tip.SetParent(&dlg);
        tip.AddControlInfo(10, {"12345678901234567890"});
        PumpMessages();
    }
    ~TipPage() { dlg.DestroyWindow(); }
    Point Centre() const {
        Rect r = control.GetWindowRect();
        dlg.ScreenToClient(r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

}  // namespace

// Below the control when it fits, else ending at the parent's bottom (shrunk
// when the parent is lower than the tip); right of the control's centre when
// it fits, else left of it, else at the parent's left edge.
TEST(MultiLineTip, SizeAndPlacement) {
    const struct {
        Size client;
        Rect control;
        Rect tip;
        int fontHeight;
    } cases[] = {
        {{400, 300}, {20, 20, 80, 40}, {50, 40, 210, 65}, 14},
        {{400, 300}, {20, 270, 80, 290}, {50, 274, 210, 299}, 14},
        {{400, 300}, {300, 20, 380, 40}, {180, 40, 340, 65}, 14},
        {{200, 300}, {60, 20, 140, 40}, {1, 40, 161, 65}, 14},
        {{400, 20}, {20, 0, 80, 20}, {50, -4, 200, 19}, 12},
    };
    for (const auto& c : cases) {
        TipPage page(c.client, c.control);
        page.tip.TrackMouse(page.Centre());
        const Rect r = page.tip.TipRect();
        EXPECT_EQ(r.left, c.tip.left) << c.control.left << "," << c.control.top;
        EXPECT_EQ(r.top, c.tip.top) << c.control.left << "," << c.control.top;
        EXPECT_EQ(r.right, c.tip.right) << c.control.left << "," << c.control.top;
        EXPECT_EQ(r.bottom, c.tip.bottom) << c.control.left << "," << c.control.top;
        EXPECT_EQ(page.tip.FontHeight(), c.fontHeight);
        if (c.fontHeight == 14) {
            EXPECT_EQ(page.tip.Height(), 25);
            EXPECT_EQ(page.tip.Width(), 160);
        }
    }
}

// Drawn on the parent; the same control keeps it; a click erases it for good
// over that control; the bare dialog clears the current control.
TEST(MultiLineTip, DrawnKeptAndErased) {
    TipPage page({400, 300}, {20, 20, 80, 40});
    page.tip.TrackMouse(page.Centre());
    const Point inside{page.tip.TipRect().left + 3, page.tip.TipRect().bottom - 3};
    EXPECT_EQ(ui_testing::Render(page.dlg.GetSafeHwnd()).GetPixel(inside.x, inside.y), kTipBack);
    page.tip.TrackMouse({page.Centre().x + 5, page.Centre().y});
    EXPECT_EQ(page.tip.Height(), 25);
    page.tip.EraseToolTip(10);
    EXPECT_EQ(page.tip.Height(), 0);
    PumpMessages();
    EXPECT_NE(ui_testing::Render(page.dlg.GetSafeHwnd()).GetPixel(inside.x, inside.y), kTipBack);
    page.tip.TrackMouse(page.Centre());
    EXPECT_EQ(page.tip.Height(), 0);  // the current control is unchanged
    EXPECT_EQ(page.tip.CurrentId(), 10);
    page.tip.TrackMouse({300, 200});
    EXPECT_EQ(page.tip.CurrentId(), 0);
    page.tip.TrackMouse(page.Centre());
    EXPECT_EQ(page.tip.Height(), 25);
}

// The picture unscaled from the corner, clipped to 810 x 587 (alpha 210);
// without it the window is empty but its button. Either way the button closes it.
TEST(PictureWindow, ShowsItsPictureOrNoneAndCloses) {
    InitUi();
    for (bool withPicture : {false, true}) {
        SCOPED_TRACE(withPicture);
        testkit::TempDir dir;
        if (withPicture) {
            std::vector<std::uint32_t> red(900 * 700, 0xFFFF0000u);
            std::filesystem::create_directories(dir.path() / "image");
            ASSERT_TRUE(Image::FromArgb(900, 700, red.data()).SavePng(dir.path() / "image" / "quicktill.png"));
        }
        CTransPicDlg dlg(dir.str() + "/");
        Rect size{};
        int alpha = 0;
        ColorRef inside = 0;
        RunOnUiThread([&] {
            size = dlg.GetWindowRect();
            alpha = dlg.GetOpacity();
            inside = ui_testing::Render(dlg.GetSafeHwnd()).GetPixel(400, 400);
            dlg.SendMessage(WM_COMMAND, 5040, 0);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(size.Width(), 810);
        EXPECT_EQ(size.Height(), 587);
        EXPECT_EQ(alpha, 210);
        EXPECT_EQ(inside == Rgb(255, 0, 0), withPicture);
    }
}
