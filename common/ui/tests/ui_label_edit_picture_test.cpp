/*
 * Puts label, edit and picture controls into one parent window, acts on them with simulated input,
 * and reads back their text, the messages and commands the parent recorded, or rendered pixels.
 * The parent paints itself white, so control colours can be searched for exactly, and drawing that
 * lands outside a control shows up in a render of the parent. Posted messages are read only after
 * the queue has been pumped. The last test, on splitting tips, needs no window.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "commonui/ui_messages.h"
#include "commonui/ui_picture.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/testing.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;

namespace {

constexpr ui::ColorRef kWhite = ui::Rgb(255, 255, 255);

class Parent : public ui::Window {
public:
    std::vector<ui::Message> got;
    std::vector<unsigned> commands;

protected:
    // A known ground colour: the pixel searches rely on nothing but the controls bringing in other
    // colours.
    void OnPaint() override {
        ui::PaintDc dc(this);
        dc.FillSolidRect(GetClientRect(), kWhite);
    }
    ui::LResult WindowProc(const ui::Message& m) override {
        // Both notifications go into one list in order of arrival, so tests tell them apart by id.
        if (m.id == WM_HOST_PICTURECLICK || m.id == WM_HOST_LABELPAINTED) {
            got.push_back(m);
            return 0;
        }
        return Window::WindowProc(m);
    }
    bool OnCommand(unsigned id, unsigned code, ui::Hwnd) override {
        // Packs the control id into the high 16 bits and the code into the low 16, so one number
        // identifies both.
        commands.push_back(id << 16 | code);
        return true;
    }
};

struct KitTest : ::testing::Test {
    Parent parent;
    void SetUp() override {
        ASSERT_TRUE(parent.Create("p", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 520, 200}, nullptr));
    }
    // Columns that hold a pixel of the colour.
    static std::vector<int> columnsOf(const ui::Image& img, ui::ColorRef c) {
        std::vector<int> xs;
        for (int x = 0; x < img.GetWidth(); ++x)
            for (int y = 0; y < img.GetHeight(); ++y)
                if (img.GetPixel(x, y) == c) {
                    // Leaving the inner loop here lists each column once and in rising order, so
                    // front() is the leftmost column and back() the rightmost.
                    xs.push_back(x);
                    break;
                }
        return xs;
    }
};

}  // namespace

TEST_F(KitTest, LabelDrawsTheHighlightInItsColour) {
    CUILabel label;
    ASSERT_TRUE(label.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 200, 30}, &parent, 1));
    label.SetTextColor(ui::Rgb(0, 0, 255));
    const struct {
        const char* caption;
        bool red;
    } cases[] = {{"  商户名称*  ", true}, {"商户名称", false}};
    // The same label takes both captions, so the second case also shows that no red remains from
    // the first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        label.SetLabelText(c.caption, "");
        // Cuts the label's area out of the parent's picture, so column 0 is the label's left edge.
        ui::Image img = ui::testing::Render(parent.GetSafeHwnd()).Copy({10, 10, 200, 30});
        auto red = columnsOf(img, ui::Rgb(218, 0, 0));
        auto blue = columnsOf(img, ui::Rgb(0, 0, 255));
        ASSERT_FALSE(blue.empty());
        if (c.red) {
            ASSERT_FALSE(red.empty());
            EXPECT_GE(red.front(), 48);  // after four characters of 12 pixels
            // The star stands to the right of the name, so the last blue column must come before
            // the first red one.
            EXPECT_LT(blue.back(), red.front());
        } else {
            EXPECT_TRUE(red.empty());
        }
    }
    EXPECT_EQ(label.GetCaption(), "商户名称");
}

TEST_F(KitTest, AnUnderlinedLabelDrawsALineUnderItsWholeText) {
    CUILabel label;
    ASSERT_TRUE(label.Create("放款", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 80, 34}, &parent, 1));
    const ui::ColorRef ink = ui::Rgb(128, 100, 162);
    label.SetTextColor(ink);
    label.SetFontHeight(16);
    for (bool underline : {false, true}) {
        SCOPED_TRACE(underline);
        label.SetUnderline(underline);
        const ui::Image img = ui::testing::Render(parent.GetSafeHwnd()).Copy({10, 10, 80, 34});
        const std::vector<int> inked = columnsOf(img, ink);
        ASSERT_FALSE(inked.empty());
        // Both end columns belong to the text, hence the added 1.
        const int textWidth = inked.back() - inked.front() + 1;
        int longest = 0;  // the most ink pixels on one row
        for (int y = 0; y < img.GetHeight(); ++y) {
            int n = 0;
            for (int x = 0; x < img.GetWidth(); ++x) n += img.GetPixel(x, y) == ink;
            longest = std::max(longest, n);
        }
        // An underline fills one row across almost the whole text, which the strokes of the
        // characters alone don't. For text 30 pixels wide the limit is 30 * 9 / 10 = 27: the
        // longest row must reach it with the underline and stay below it without.
        EXPECT_EQ(longest >= textWidth * 9 / 10, underline) << longest << " of " << textWidth;
    }
}

TEST_F(KitTest, CheckLabelFlipsOncePerClickAndDoubleClick) {
    CUILabel label;
    ASSERT_TRUE(label.Create("记住密码", ui::WS_CHILD | ui::WS_VISIBLE, {10, 40, 200, 60}, &parent, 2));
    // Mode 1 draws a box with a tick, and mode 2, used further down, a ring with a dot.
    label.m_nMode = 1;
    label.SetPaintNotify(parent.GetSafeHwnd());
    ui::testing::Click(label.GetSafeHwnd(), {5, 5});
    EXPECT_TRUE(label.IsTicked());
    ui::testing::DoubleClick(label.GetSafeHwnd(), {5, 5});
    EXPECT_FALSE(label.IsTicked());  // the second click of a double click does nothing
    // One command from the click and one from the double click, matching the two flips.
    ASSERT_EQ(parent.commands.size(), 2u);
    EXPECT_EQ(parent.commands[0], (2u << 16) | ui::STN_CLICKED);
    label.SetCheck(true);
    ui::Image img = ui::testing::Render(label.GetSafeHwnd());
    EXPECT_EQ(img.GetPixel(2, 2), 0u);                     // frame in the text colour
    EXPECT_EQ(img.GetPixel(8, 11), ui::Rgb(34, 161, 30));  // tick
    ui::PumpMessages();
    EXPECT_FALSE(parent.got.empty());
    EXPECT_EQ(parent.got.back().id, WM_HOST_LABELPAINTED);

    label.m_nMode = 2;
    label.SetCheck(true);
    img = ui::testing::Render(label.GetSafeHwnd());
    // These three points go up column 8 from the centre: dot at row 8, window colour at row 5,
    // ring at row 3.
    EXPECT_EQ(img.GetPixel(8, 8), ui::Rgb(34, 161, 30));  // dot
    EXPECT_EQ(img.GetPixel(8, 5), kWhite);                // inside the ring: window colour
    EXPECT_EQ(img.GetPixel(8, 3), 0u);                    // black ring
}

TEST_F(KitTest, EditFiltersByMode) {
    CUIEdit edit;
    ASSERT_TRUE(edit.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {10, 60, 110, 82}, &parent, 3));
    ui::testing::SetFocusTo(edit.GetSafeHwnd());
    // Mode 2 takes a minus only at the start, and a single point only after a digit. Modes 1 and 7
    // drop the point, mode 4 drops minus and point, mode 3 takes letters and digits, and mode 0
    // takes everything. A refused character is skipped and typing goes on, so "-12.3" in mode 4
    // leaves "123". Backspace must still work in a filtered mode.
    const struct {
        int mode;
        const char* start;
        const char* typed;
        const char* result;
    } cases[] = {
        {2, "", ".", ""},       {2, "", "-", "-"},    {2, "12", ".", "12."}, {2, "12", "-", "12"},
        {2, "12.", ".", "12."}, {1, "", "1.2", "12"}, {7, "", "-3.", "-3"},  {3, "", "aB9", "aB9"},
        {0, "", "#.", "#."},    {1, "5", "\b", ""},     {4, "", "-12.3", "123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " '" + c.start + "' + '" + c.typed + "'");
        // The starting text is set in mode 0, so the mode under test can't interfere with it.
        edit.m_nMode = 0;
        edit.SetWindowText(c.start);
        edit.m_nMode = c.mode;
        edit.SetSel(0, -1);
        // A start of -1 removes the selection made just before. Otherwise the typed text would
        // replace the starting text instead of following it.
        edit.SetSel(-1, 0);
        ui::testing::TypeText(edit.GetSafeHwnd(), c.typed);
        EXPECT_EQ(edit.GetWindowText(), c.result);
    }
}

TEST_F(KitTest, EditRulesAlsoHoldForPaste) {
    CUIEdit edit;
    ASSERT_TRUE(edit.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {10, 60, 110, 82}, &parent, 3));
    edit.m_nMode = 2;
    ui::testing::PressKey(edit.GetSafeHwnd(), 'V', true);
    // A paste is taken or refused as a whole: "1a2" leaves nothing, whereas typing would skip only
    // the wrong character.
    ui::testing::Paste(edit.GetSafeHwnd(), "1a2");
    EXPECT_EQ(edit.GetWindowText(), "");
    ui::testing::Paste(edit.GetSafeHwnd(), "-12.5");
    EXPECT_EQ(edit.GetWindowText(), "-12.5");
    // This would bring a second point into "-12.5", so the field keeps its text.
    ui::testing::Paste(edit.GetSafeHwnd(), ".5");
    EXPECT_EQ(edit.GetWindowText(), "-12.5");
    // Here whole strings are judged. Mode 1 accepts a minus in front but not at the end, mode 4
    // accepts digits only, with leading zeros allowed, and the letters of mode 3 don't include
    // Chinese characters.
    const struct {
        int mode;
        const char* text;
        bool fits;
    } rules[] = {{3, "ab12", true}, {3, "ab#", false},   {3, "中", false},  {1, "12-", false},
                 {2, "1.2.3", false}, {0, "#中", true},    {1, "-12", true}, {4, "0012", true},
                 {4, "-12", false},   {4, "1.2", false}};
    for (const auto& r : rules) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(CUIEdit::TextFitsMode(r.mode, r.text), r.fits);
    }
}

TEST_F(KitTest, LettersAndDigitsEditShowsAndWipesItsRefusal) {
    CUIEdit edit;
    ASSERT_TRUE(edit.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {120, 55, 230, 77}, &parent, 4));
    edit.m_nMode = 3;
    ui::testing::TypeText(edit.GetSafeHwnd(), "#");
    EXPECT_EQ(edit.GetWindowText(), "");
    // The refusal text appears outside the edit's rectangle, so the parent is rendered and not the
    // edit.
    ui::Image img = ui::testing::Render(parent.GetSafeHwnd());
    EXPECT_FALSE(columnsOf(img.Copy({235, 55, 330, 80}), 0).empty());  // "不支持特殊字符" beside the edit
    ui::testing::TypeText(edit.GetSafeHwnd(), "a");
    EXPECT_EQ(edit.GetWindowText(), "a");
    img = ui::testing::Render(parent.GetSafeHwnd());
    EXPECT_TRUE(columnsOf(img.Copy({240, 55, 330, 77}), 0).empty());  // the first allowed character wiped it
}

TEST_F(KitTest, EditBorderLightsUpWhileHovered) {
    CUIEdit edit;
    ASSERT_TRUE(edit.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {10, 100, 110, 122}, &parent, 5));
    // Pixel (0, 10) lies on the left border, away from the text.
    EXPECT_NE(ui::testing::Render(edit.GetSafeHwnd()).GetPixel(0, 10), ui::Rgb(1, 194, 252));
    ui::testing::MouseMove(edit.GetSafeHwnd(), {5, 5});
    // Hover may begin only while messages are pumped, so it gets up to two seconds. Its end is
    // checked without waiting.
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return edit.IsHover(); }, std::chrono::seconds(2)));
    EXPECT_EQ(ui::testing::Render(edit.GetSafeHwnd()).GetPixel(0, 10), ui::Rgb(1, 194, 252));
    ui::testing::MouseLeave(edit.GetSafeHwnd());
    EXPECT_FALSE(edit.IsHover());
}

TEST_F(KitTest, PicturePostsACopyOfItsCodeOnlyWhenItHasOne) {
    testkit::TempDir dir("uipic");
    // A 2 x 2 red picture is far smaller than the 40 x 40 control, which makes stretched and
    // unstretched drawing easy to tell apart.
    std::uint32_t px[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
    ASSERT_TRUE(ui::Image::FromArgb(2, 2, px).SavePng(dir.path() / "p.png"));
    CUIPicture pic;
    ASSERT_TRUE(pic.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {300, 100, 340, 140}, &parent, 6));
    ui::testing::Click(pic.GetSafeHwnd(), {5, 5});
    ui::PumpMessages();
    EXPECT_TRUE(parent.got.empty());
    pic.m_strFunctionCode = "17";
    ui::testing::Click(pic.GetSafeHwnd(), {5, 5});
    // Changed after the click but before delivery, so the parent sees "17" only if the message
    // carries its own copy.
    pic.m_strFunctionCode = "x";
    ui::PumpMessages();
    ASSERT_EQ(parent.got.size(), 1u);
    EXPECT_EQ(parent.got[0].id, WM_HOST_PICTURECLICK);
    EXPECT_EQ(parent.got[0].text, "17");

    pic.SetImage((dir.path() / "p.png").string(), true, true);
    EXPECT_EQ(ui::testing::Render(pic.GetSafeHwnd()).GetPixel(39, 39), ui::Rgb(255, 0, 0));  // stretched
    pic.SetImage((dir.path() / "p.png").string(), false, false);
    // Unstretched, the picture covers just (0, 0) to (1, 1), so (5, 5) must show something else.
    EXPECT_EQ(ui::testing::Render(pic.GetSafeHwnd()).GetPixel(1, 1), ui::Rgb(255, 0, 0));
    EXPECT_NE(ui::testing::Render(pic.GetSafeHwnd()).GetPixel(5, 5), ui::Rgb(255, 0, 0));
}

TEST(PictureTips, SplitOnCharacterBoundaries) {
    // 120 bytes split into pieces of 50, 50 and 20.
    std::string ascii(120, 'a');
    auto p = CUIPicture::SplitTip(ascii);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].size(), 50u);
    EXPECT_EQ(p[2].size(), 20u);
    std::string mixed = "a";
    for (int i = 0; i < 30; ++i) mixed += "字";  // 61 bytes: the 50-byte cut would halve a character
    // In UTF-8 each of these characters takes three bytes. The first piece holds 1 + 16 * 3 = 49
    // bytes, since one more character would make 52 and pass the limit of 50. The other 14
    // characters, 42 bytes, form the second piece.
    p = CUIPicture::SplitTip(mixed);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].size(), 49u);
    EXPECT_EQ(p[0] + p[1], mixed);
    // An empty tip still gives one piece, not an empty list.
    EXPECT_EQ(CUIPicture::SplitTip("").size(), 1u);
}
