/*
 * Sends simulated mouse and focus events to a button and checks what it posts, which message boxes
 * it raises and what it draws. The fixture supplies an owner window that records the button's
 * message and a hook that records message boxes instead of showing them. A press only posts its
 * message, so messages have to be pumped before the owner's record is read. For drawing, each
 * state gets its own colour, and one rendered pixel then tells which state was chosen.
 */
#include <gtest/gtest.h>

#include <thread>

#include "commonui/ui_button.h"
#include "commonui/ui_messages.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

// Both tables are indexed by drawn state: 0 normal, 1 hover, 2 down, 3 disabled.
constexpr ui::ColorRef kQuarter[4] = {ui::Rgb(255, 0, 0), ui::Rgb(0, 255, 0), ui::Rgb(0, 0, 255),
                                      ui::Rgb(255, 255, 0)};
constexpr ui::ColorRef kFill[4] = {ui::Rgb(10, 10, 10), ui::Rgb(20, 20, 20), ui::Rgb(30, 30, 30),
                                   ui::Rgb(40, 40, 40)};

class Owner : public ui::Window {
public:
    std::vector<ui::Message> got;

protected:
    ui::LResult WindowProc(const ui::Message& m) override {
        // Keeps the whole message, so that tests can compare its text and lParam.
        if (m.id == WM_HOST_OPENFUNCTION) {
            got.push_back(m);
            return 0;
        }
        return Window::WindowProc(m);
    }
};

struct ButtonTest : ::testing::Test {
    // Members are destroyed in reverse order, so the button goes before the window that owns it.
    Owner owner;
    CUIButton button;
    std::vector<ui::MessageBoxCall> boxes;
    ui::MessageBoxHook previous;
    testkit::TempDir dir{"uibutton"};

    void SetUp() override {
        // Answers OK at once, so a refused press can't leave the test waiting for a dialog.
        previous = ui::SetMessageBoxHook([this](const ui::MessageBoxCall& c) {
            boxes.push_back(c);
            return ui::IDOK;
        });
        ASSERT_TRUE(owner.Create("owner", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 300, 200}, nullptr));
        ASSERT_TRUE(button.Create("确定", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 90, 40}, &owner, 100));
    }
    // The hook captures this fixture and must not stay installed after it is gone.
    void TearDown() override { ui::SetMessageBoxHook(previous); }

    ui::Hwnd h() const { return button.GetSafeHwnd(); }
    // The default point is near the top edge of the 80 x 30 button, so it reads the fill and not
    // the caption in the middle.
    ui::ColorRef pixel(int x = 40, int y = 3) { return ui::testing::Render(h()).GetPixel(x, y); }
    void press() {
        ui::testing::Click(h(), {5, 5});
        ui::PumpMessages();
    }
    // Writes a PNG of equal vertical bands, one per colour, and returns its path. With four bands
    // over 80 pixels, x = 19 gives band 19 * 4 / 80 = 0 and x = 20 gives band 1. A single colour
    // fills the whole picture.
    std::string solidPng(const std::string& name, int w, int hgt, const std::vector<ui::ColorRef>& bands) {
        std::vector<std::uint32_t> px(std::size_t(w * hgt));
        for (int y = 0; y < hgt; ++y)
            for (int x = 0; x < w; ++x) {
                ui::ColorRef c = bands[std::size_t(x * int(bands.size()) / w)];
                // Image pixels are 0xAARRGGBB, so the colour is taken apart and put together again
                // with full opacity.
                px[std::size_t(y * w + x)] =
                    0xFF000000u | (ui::GetRValue(c) << 16) | (ui::GetGValue(c) << 8) | ui::GetBValue(c);
            }
        auto path = dir.path() / name;
        EXPECT_TRUE(ui::Image::FromArgb(w, hgt, px.data()).SavePng(path));
        return path.string();
    }
};

}  // namespace

TEST_F(ButtonTest, PressPostsACopyOfTheCodeOrIsRefusedWhenRestricted) {
    // A restricted button still posts the codes 15, 4 and 36, but refuses 150 and an empty code.
    // Without the restriction each code here is posted, even an empty one.
    const struct {
        bool restricted;
        const char* code;
        bool posted;
    } cases[] = {
        {true, "15", true}, {true, "4", true},   {true, "36", true}, {true, "150", false},
        {true, "", false},  {false, "99", true}, {false, "", true},
    };
    std::string strip = solidPng("strip.png", 8, 2, {kQuarter[0], kQuarter[1], kQuarter[2], kQuarter[3]});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.restricted ? " restricted" : ""));
        owner.got.clear();
        boxes.clear();
        button.SetImageStrip(strip, false, c.restricted);
        button.m_hNotifyWnd = owner.GetSafeHwnd();
        button.m_strFunctionCode = c.code;
        ui::testing::MouseDown(h(), {5, 5});
        button.m_strFunctionCode = "changed";  // the owner must still get the code of the press
        ui::testing::MouseUp(h(), {5, 5});
        ui::PumpMessages();
        if (c.posted) {
            ASSERT_EQ(owner.got.size(), 1u);
            EXPECT_EQ(owner.got[0].text, c.code);
            // The message tells the owner whether the button was restricted.
            EXPECT_EQ(owner.got[0].lParam, c.restricted ? 1 : 0);
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_TRUE(owner.got.empty());
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "您没有权限,请联系您的管理员");
            // The mask keeps the icon bits and leaves out the bits that choose the box's buttons.
            EXPECT_EQ(boxes[0].flags & 0xF0, ui::MB_ICONWARNING);
        }
    }
}

TEST_F(ButtonTest, WithoutNotifyWindowNothingIsPostedOrRefused) {
    button.SetImageStrip(solidPng("s.png", 8, 2, {kQuarter[0]}), false, true);
    // With a notify window set, a restricted button answers this code with a message box. Without
    // one the press has no effect at all.
    button.m_strFunctionCode = "150";
    press();
    EXPECT_TRUE(owner.got.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ButtonTest, HoverAndLatchChooseTheDrawnState) {
    button.SetColorStyle(kFill[0], kFill[1], kFill[2], kFill[3], true);
    EXPECT_EQ(pixel(), kFill[0]);
    EXPECT_EQ(button.GetDrawnState(), CUIButton::kNormal);
    ui::testing::MouseMove(h(), {5, 5});
    EXPECT_EQ(pixel(), kFill[1]);
    ui::testing::MouseLeave(h());
    EXPECT_FALSE(button.IsHover());
    EXPECT_EQ(pixel(), kFill[0]);

    ui::testing::MouseDown(h(), {5, 5});
    EXPECT_EQ(pixel(), kFill[2]);
    ui::testing::MouseUp(h(), {5, 5});
    // Ends the hover, so that the down colour seen next can come only from the latch.
    ui::testing::MouseLeave(h());
    EXPECT_TRUE(button.IsSelected());
    EXPECT_EQ(pixel(), kFill[2]);  // latched: down while the mouse is elsewhere
    // The press has latched the button, and this call releases it.
    button.SetSelected(false);
    EXPECT_EQ(button.GetDrawnState(), CUIButton::kNormal);
    EXPECT_EQ(pixel(), kFill[0]);

    button.EnableWindow(false);
    EXPECT_EQ(pixel(), kFill[3]);
}

TEST_F(ButtonTest, StripQuartersFollowTheStateAndRestrictedShowsTheFourth) {
    std::string strip = solidPng("strip.png", 80, 30, {kQuarter[0], kQuarter[1], kQuarter[2], kQuarter[3]});
    button.SetImageStrip(strip, false, false);
    EXPECT_EQ(pixel(2, 2), kQuarter[0]);
    ui::testing::MouseMove(h(), {5, 5});
    EXPECT_EQ(pixel(2, 2), kQuarter[1]);
    ui::testing::MouseLeave(h());

    button.SetImageStrip(strip, false, true);
    // The first pass renders at rest and the second under the mouse, since a restricted strip must
    // ignore hover. Each pixel is compared, so a caption drawn over the picture would fail the
    // test.
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        ui::Image img = ui::testing::Render(h());
        for (int y = 0; y < img.GetHeight(); ++y)
            for (int x = 0; x < img.GetWidth(); ++x)
                ASSERT_EQ(img.GetPixel(x, y), kQuarter[3]) << x << "," << y;  // no caption
        ui::testing::MouseMove(h(), {5, 5});
    }
}

TEST_F(ButtonTest, RestrictedStateFilesAreHoverOrDisabled) {
    std::string files[4];
    for (int i = 0; i < 4; ++i) files[i] = solidPng("s" + std::to_string(i) + ".png", 80, 30, {kQuarter[i]});
    // Unlike a restricted strip, separate files do react to the mouse: the disabled picture at
    // rest, the hover picture under it.
    button.SetImages(files[0], files[1], files[2], files[3], false, true);
    EXPECT_EQ(pixel(2, 2), kQuarter[3]);
    ui::testing::MouseMove(h(), {5, 5});
    EXPECT_EQ(pixel(2, 2), kQuarter[1]);
    button.SetImages(files[0], files[1], files[2], files[3], false, false);
    // The mouse hasn't left yet, so the hover state survives the change of pictures.
    EXPECT_EQ(pixel(2, 2), kQuarter[1]);
    ui::testing::MouseLeave(h());
    EXPECT_EQ(pixel(2, 2), kQuarter[0]);
    // A missing file leaves only the caption.
    button.SetImages(dir.str() + "/none.png", files[1], files[2], files[3], false, false);
    EXPECT_NE(pixel(2, 2), kQuarter[0]);
}

TEST_F(ButtonTest, AStatePictureReplacedOnDiskShowsAtTheNextPaint) {
    std::string file = solidPng("tile.png", 80, 30, {kQuarter[0]});
    button.SetImages(file, file, file, file, false, false);
    EXPECT_EQ(pixel(2, 2), kQuarter[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a later modification time
    solidPng("tile.png", 80, 30, {kQuarter[2]});
    // No setter is called after the file changes, so the repaint alone has to notice the new
    // content under the same path.
    button.Invalidate();
    EXPECT_EQ(pixel(2, 2), kQuarter[2]);
}

TEST_F(ButtonTest, FontAndFillRules) {
    button.SetBold(false);
    // The two weights are 100 and 800, not the usual 400 and 700.
    EXPECT_EQ(button.GetLogFont().lfWeight, 100);
    button.SetBold(true);
    EXPECT_EQ(button.GetLogFont().lfWeight, 800);
    button.SetFontName(std::string(40, 'x'));
    // The face name field has room for 32 characters including the closing null, so a longer name
    // is cut to 31.
    EXPECT_EQ(std::string(button.GetLogFont().lfFaceName), std::string(31, 'x'));
    // Style 1 with a black fill colour is not filled: the white brush shows.
    button.SetColorStyle(0, 0, 0, 0, false);
    EXPECT_EQ(pixel(40, 3), ui::Rgb(255, 255, 255));
}

TEST_F(ButtonTest, CaptionPlacementAndFocusFrame) {
    // Style 3 with a fill and a caption in red, centred: ink sits in the middle rows.
    button.m_nStyle = 3;
    button.SetFillColors(ui::Rgb(255, 255, 255), ui::Rgb(255, 255, 255), ui::Rgb(255, 255, 255),
                         ui::Rgb(255, 255, 255));
    button.SetTextColor(ui::Rgb(255, 0, 0));
    button.Invalidate();
    ui::Image img = ui::testing::Render(h());
    // Rows are scanned from top to bottom, so the first ink pixel sets top and the last one sets
    // bottom. The leftmost column can turn up in any row and needs a comparison. -1 means no ink
    // found yet.
    int top = -1, bottom = -1, left = -1;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.GetPixel(x, y) != ui::Rgb(255, 255, 255)) {
                if (top < 0) top = y;
                bottom = y;
                if (left < 0 || x < left) left = x;
            }
    ASSERT_GE(top, 0);
    // Row 15 is the middle of the 30 rows, and the expected left edge is (80 - 24) / 2 = 28. The
    // tolerance of 3 allows for the shape of the characters.
    EXPECT_NEAR((top + bottom) / 2, 15, 3);
    EXPECT_NEAR(left, (80 - 24) / 2, 3);  // "确定" is 24 pixels wide

    button.SetNotify(true, &owner);
    ui::testing::SetFocusTo(h());
    img = ui::testing::Render(h());
    EXPECT_EQ(img.GetPixel(2, 10), ui::Rgb(0, 0, 0));  // a dot of the frame
    EXPECT_EQ(img.GetPixel(2, 2), ui::Rgb(0, 0, 0));
}

TEST_F(ButtonTest, HoverCompanionMovesToTheButtonAndHidesOnLeave) {
    ui::Static companion;
    // Created without WS_VISIBLE, so only the hover can show it. Its id, 500, is what the button
    // is given to find it.
    ASSERT_TRUE(companion.Create("new", ui::WS_CHILD, {200, 150, 230, 165}, &owner, 500));
    ui::Image tile = ui::Image::Create(80, 30, false);
    button.SetBitmaps(tile, tile, tile, tile, false);
    button.SetNotify(false, &owner);
    button.SetHoverCompanion(500, true, 1);
    ui::testing::MouseMove(h(), {5, 5});
    ui::testing::Render(h());
    EXPECT_TRUE(companion.IsWindowVisible());
    ui::Rect r = companion.GetWindowRect();
    // The window rectangle is in screen coordinates, while the expected one is in the owner's.
    owner.ScreenToClient(r);
    // The left edge is 10 + 40 - 20 = 30 and the top is the button's own 10. The companion's 30 x
    // 15 size then gives right 60 and bottom 25.
    EXPECT_EQ(r, (ui::Rect{10 + 80 / 2 - 20, 10, 10 + 80 / 2 - 20 + 30, 25}));  // own size kept
    ui::testing::MouseLeave(h());
    EXPECT_FALSE(companion.IsWindowVisible());
}

TEST_F(ButtonTest, RoundRegionAndToolTip) {
    button.SetRoundRgn();
    // Rounding cuts the corner out of the window's region but keeps its middle.
    EXPECT_FALSE(button.WindowRgnContains({0, 0}));
    EXPECT_TRUE(button.WindowRgnContains({40, 15}));
    button.SetToolTip("提示");
    EXPECT_EQ(button.GetToolTip(), "提示");
    // The delay is in place without being set by this test.
    EXPECT_EQ(button.GetToolTipDelay(), 150);
}
