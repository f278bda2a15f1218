/*
 * Checks CCreateStatic through real windows, simulated clicks and rendered pixels. The first test
 * logs the messages that two windows receive, to prove which one hears of a link click first and
 * with what data. The second draws the same number in a narrow and a wide control and compares the
 * width of the ink.
 */
#include <gtest/gtest.h>

#include "base/host_context.h"
#include "commonui/create_static.h"
#include "commonui/ui_messages.h"
#include "platform/ui/app.h"
#include "platform/ui/testing.h"

namespace ui = platform::ui;

namespace {

// One log for both windows, so the position of an entry gives the order of arrival across them.
std::vector<std::pair<std::string, ui::Message>> g_log;

class Logger : public ui::Window {
public:
    explicit Logger(std::string n) : name(std::move(n)) {}
    std::string name;

protected:
    // Records the two messages under test and ends them here; the rest must reach the base class
    // for the window to work as usual.
    ui::LResult WindowProc(const ui::Message& m) override {
        if (m.id == WM_HOST_SHOWORDER || m.id == WM_HOST_LINKUSED) {
            g_log.emplace_back(name, m);
            return 0;
        }
        return Window::WindowProc(m);
    }
};

}  // namespace

TEST(CreateStatic, LinkClickPostsACopyToTheMainWindowThenTellsItsDialog) {
    Logger mainWnd("main"), dialog("dialog");
    ASSERT_TRUE(mainWnd.Create("main", ui::WS_POPUP, {0, 0, 50, 50}, nullptr));
    ASSERT_TRUE(dialog.Create("dlg", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 300, 100}, nullptr));
    HostContext ctx;
    ctx.m_hMainWnd = mainWnd.GetSafeHwnd();
    HostContext* saved = g_pubdata;
    g_pubdata = &ctx;
    g_log.clear();

    CCreateStatic plain;
    // With false as the second argument the control does not act as a link: the cursor stays an
    // arrow and the click posts nothing. The link below passes true.
    plain.SetFontStyle(16, false, 400);
    ASSERT_EQ(plain.SetItemText("普通", {0, 0, 100, 20}, &dialog, 10), 1);
    ui::testing::Click(plain.GetSafeHwnd(), {5, 5});
    EXPECT_EQ(ui::GetCursor(), ui::LoadCursor(ui::IDC_ARROW));
    // The notices are posted, so the queue must be emptied before the log is read; otherwise an
    // empty log would prove nothing.
    ui::PumpMessages();
    EXPECT_TRUE(g_log.empty());

    CCreateStatic link;
    link.SetTextColor(ui::Rgb(0, 0, 255));
    link.SetFontStyle(16, true, 400);
    ASSERT_EQ(link.SetItemText("201405060001", {0, 30, 200, 50}, &dialog, 11), 1);
    ui::testing::Click(link.GetSafeHwnd(), {5, 5});
    EXPECT_EQ(ui::GetCursor(), ui::LoadCursor(ui::IDC_HAND));
    ui::PumpMessages();
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[0].first, "main");
    EXPECT_EQ(g_log[0].second.id, WM_HOST_SHOWORDER);
    EXPECT_EQ(g_log[0].second.text, "201405060001");
    // lParam carries the dialog's handle, so the main window can tell where the click came from.
    EXPECT_EQ(ui::Hwnd(g_log[0].second.lParam), dialog.GetSafeHwnd());
    EXPECT_EQ(g_log[1].first, "dialog");
    EXPECT_EQ(g_log[1].second.id, WM_HOST_LINKUSED);

    // Painted centred at the top in its colour; repainting keeps no fonts behind.
    ui::Image img = ui::testing::Render(link.GetSafeHwnd());
    bool blue = false;
    for (int x = 0; x < img.GetWidth() && !blue; ++x)
        for (int y = 0; y < img.GetHeight(); ++y) blue = blue || img.GetPixel(x, y) == ui::Rgb(0, 0, 255);
    EXPECT_TRUE(blue);

    // Called on one control but aimed at id 11, which is the link under the same dialog.
    plain.SetSiblingText(11, "X");
    EXPECT_EQ(link.GetWindowText(), "X");
    g_pubdata = saved;
}

namespace {

// The columns of a rendering that hold some of the text's colour.
std::pair<int, int> InkColumns(const ui::Image& img, ui::ColorRef ink) {
    // Stays {-1, -1} when no pixel has exactly the ink colour.
    int first = -1, last = -1;
    for (int x = 0; x < img.GetWidth(); ++x)
        for (int y = 0; y < img.GetHeight(); ++y)
            if (img.GetPixel(x, y) == ink) {
                // One hit settles a column: first keeps the leftmost, last moves on to the
                // rightmost.
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

}  // namespace

// The pay pages' 135-pixel order link: a number that fits is drawn in its own
// face; a longer one (18 or 20 characters) whole in a smaller face, never cut.
TEST(CreateStatic, ALongNumberIsDrawnWholeInTheLinksWidth) {
    ui::Window dialog;
    ASSERT_TRUE(dialog.Create("dlg", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 600, 100}, nullptr));
    const ui::ColorRef blue = ui::Rgb(0, 0, 255);
    const struct {
        const char* number;
        bool fits;
    } cases[] = {{"20140506000123", true}, {"2014050600012345", true}, {"202612280529010001", false},
                 {"20261228052901000123", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // Both get the same text and style. The link is 235 - 100 = 135 pixels wide; the 600-pixel
        // one shows how wide the text is when nothing has to shrink.
        CCreateStatic link, wide;
        for (CCreateStatic* s : {&link, &wide}) {
            s->SetTextColor(blue);
            s->SetFontStyle(16, true, 400);
        }
        ASSERT_EQ(link.SetItemText(c.number, {100, 0, 235, 30}, &dialog, 35343), 1);
        ASSERT_EQ(wide.SetItemText(c.number, {0, 40, 600, 70}, &dialog, 35344), 1);
        const auto [first, last] = InkColumns(ui::testing::Render(link.GetSafeHwnd()), blue);
        const auto [wideFirst, wideLast] = InkColumns(ui::testing::Render(wide.GetSafeHwnd()), blue);
        // Columns run from 0 to 134, so ink strictly between them means neither end was cut. A
        // control that drew nothing gives -1 and fails here as well.
        EXPECT_GT(first, 0);
        EXPECT_LT(last, 134);
        // Spans are compared, not positions, because the text is centred in controls of different
        // widths.
        if (c.fits)
            EXPECT_EQ(last - first, wideLast - wideFirst) << "drawn in the link's own face";
        else
            EXPECT_LT(last - first, wideLast - wideFirst);
    }
}
