// Windows on a real X display (the ctest case platform_ui_real_display runs
// these under Xvfb): what the display shows must be what the window draws.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

// InitUi comes first because Qt reports an empty platform name until the application object
// exists. Tests therefore call this before touching any other Qt state.
bool OnX11() {
    ui::InitUi();
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Draws everything from OnPaint at fixed places, so the expected picture depends on nothing but
// size and face colour. The red strip at y 300 to 320 shows in the 400-high frame but is clipped
// away in a child 80 high.
class Painted : public ui::Window {
public:
    explicit Painted(ui::ColorRef face) : face_(face) {}

protected:
    void OnPaint() override {
        ui::PaintDc dc(this);
        dc.FillSolidRect(GetClientRect(), face_);
        dc.SetBkMode(ui::TRANSPARENT);
        dc.TextOut(10, 6, "header of the window");
        dc.FillSolidRect({10, 300, 200, 320}, ui::Rgb(200, 30, 30));
    }

private:
    ui::ColorRef face_;
};

class Page : public ui::Dialog {
public:
    explicit Page(ui::Window* parent) : Dialog(parent) { SetTemplate("", ui::WS_CHILD, {200, 80}); }

protected:
    // The button needs a live parent window, which exists by the time the dialog initialises but
    // not in the constructor.
    bool OnInitDialog() override {
        button_.Create("in the page", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 120, 40}, this, 11);
        return true;
    }
    // Returning true, as in Win32, says the background is done, so the default erase does not
    // replace this colour.
    bool OnEraseBkgnd(ui::Dc& dc) override {
        dc.FillSolidRect(GetClientRect(), ui::Rgb(230, 240, 200));
        return true;
    }

private:
    ui::Button button_;
};

// A main window as the suite's are made: a rounded region, children made
// before it is shown, a page, a plug-in's panel and a child made after showing.
struct MainWindow {
    // Declared before page, whose initialiser takes its address. Members are destroyed in reverse
    // order, so the frame object also outlives the child objects.
    Painted frame{ui::Rgb(236, 242, 248)};
    ui::Static label;
    ui::Button button;
    ui::Edit edit;
    Page page{&frame};
    Painted late{ui::Rgb(250, 220, 120)};
    // Declared last and so destroyed first. The panel's code lives in this library, which is why
    // the destructor body closes the panel before any member goes.
    platform::Module plugin;

    explicit MainWindow(ui::Rect at) {
        frame.Create("real display", ui::WS_POPUP, at, nullptr);
        // The region is in the window's own coordinates, so it starts at 0,0 and not at the
        // window's place on the screen.
        frame.SetWindowRgn(ui::Region::RoundRect(0, 0, at.Width(), at.Height(), 9, 8));
        label.Create("role: demo", ui::WS_CHILD | ui::WS_VISIBLE, {10, 30, 200, 50}, &frame, 1);
        button.Create("navigation", ui::WS_CHILD | ui::WS_VISIBLE, {220, 30, 340, 60}, &frame, 2);
        edit.Create("typed", ui::WS_CHILD | ui::WS_VISIBLE, {360, 30, 500, 56}, &frame, 3);
        page.CreateModeless();
        page.MoveWindow(10, 80, 200, 80);
        frame.ShowWindow(ui::SW_SHOW);
        late.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {230, 80, 330, 160}, &frame, 4);
        // A failed load is not reported here; the test that needs the panel asserts
        // plugin.loaded() itself. ShowPanel takes a position and a size, so the panel covers {350,
        // 80, 550, 260} of the frame and gets the id 700.
        if (plugin.Load(REAL_DISPLAY_PLUGIN) == platform::ModuleError::Ok)
            if (auto show = plugin.FindAs<std::uint64_t (*)(std::uint64_t, int, int, int, int)>("ShowPanel"))
                show(frame.GetSafeHwnd(), 350, 80, 200, 180);
    }
    ~MainWindow() {
        // The panel goes while its parent and its library are both still there. Closing also
        // clears the plug-in's global pointer; while that is set, ShowPanel refuses to make
        // another panel.
        if (auto close = plugin.FindAs<void (*)()>("ClosePanel")) close();
        frame.DestroyWindow();
    }
};

// The display catches up with a paint some time later, so the comparison is repeated until it
// matches or three seconds pass. On a timeout the last failed comparison is returned, which gives
// the caller its figures for the message.
ui::testing::ScreenComparison Compare(ui::Hwnd hwnd) {
    ui::testing::ScreenComparison c;
    ui::PumpMessagesUntil([&] { return (c = ui::testing::CompareWithScreen(hwnd)).Matches(); }, 3s);
    return c;
}

TEST(RealDisplay, AWindowWithItsChildrenAndAPlugInsPanelShowsWhatItDraws) {
    if (!OnX11()) GTEST_SKIP() << "needs an X display";
    MainWindow w({100, 80, 700, 480});
    ASSERT_TRUE(w.plugin.loaded()) << w.plugin.lastError();
    const auto c = Compare(w.frame.GetSafeHwnd());
    EXPECT_TRUE(c.Matches()) << c.equal << " of " << c.compared << " equal, flat " << c.flat;
    EXPECT_EQ(c.screen.cx, 600);
    EXPECT_EQ(c.screen.cy, 400);
    // The children on their own, the plug-in's panel among them.
    for (ui::Window* child : {static_cast<ui::Window*>(&w.page), static_cast<ui::Window*>(&w.late),
                              w.frame.GetDlgItem(700)}) {
        // GetDlgItem finds the panel by its id, 700, and gives null if the plug-in made none.
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(Compare(child->GetSafeHwnd()).Matches());
    }
}

TEST(RealDisplay, AWindowUnderAnotherOfItsSizeOrHiddenDoesNotPass) {
    if (!OnX11()) GTEST_SKIP() << "needs an X display";
    MainWindow w({100, 80, 700, 480});
    // Matching first shows that the later refusals come from the cover and the hiding, not from a
    // window that was never right.
    ASSERT_TRUE(Compare(w.frame.GetSafeHwnd()).Matches());
    // A plain dialog over nearly all of it, as a guide shown over a main window.
    Painted cover(ui::Rgb(240, 240, 240));
    // The cover leaves one pixel of the frame free on the left and three on each other side, so a
    // thin edge can still be compared.
    cover.Create("", ui::WS_POPUP, {101, 83, 697, 477}, nullptr);
    cover.ShowWindow(ui::SW_SHOW);
    // A fixed wait, because Compare polls for a match and would use up its whole timeout where
    // none is expected.
    ui::PumpMessagesFor(300ms);
    const auto covered = ui::testing::CompareWithScreen(w.frame.GetSafeHwnd());
    EXPECT_TRUE(covered.taken);
    EXPECT_FALSE(covered.Matches()) << covered.compared << " pixels compared";
    // Its own picture stays right where nothing covers it.
    EXPECT_EQ(covered.equal, covered.compared);
    cover.DestroyWindow();
    w.frame.ShowWindow(ui::SW_HIDE);
    ui::PumpMessagesFor(100ms);
    EXPECT_FALSE(ui::testing::CompareWithScreen(w.frame.GetSafeHwnd()).taken);
}


// Labels over a striped face, as a page draws them; `afresh` clips each to
// its box, which has every one laid out and drawn as text.
class Labels : public ui::Window {
public:
    bool afresh = false;
    // Lets Shown tell a picture taken after the requested paint from an older one.
    int paints = 0;

protected:
    void OnPaint() override {
        ++paints;
        ui::PaintDc face(this);
        // The colour changes every three pixels, so the text's smoothed edges blend with many
        // different backgrounds. The modulo keeps red in range: at x 258 it is 2 and blue is 253.
        for (int x = 0; x < 300; x += 3) face.FillSolidRect({x, 0, x + 3, 120}, ui::Rgb(x % 256, 180, 255 - x % 256));
        const struct {
            int height, weight, italic;
            ui::ColorRef colour;
        } kLines[] = {{12, 400, 0, 0}, {14, 700, 1, ui::Rgb(200, 30, 90)}, {22, 400, 0, ui::Rgb(20, 130, 60)}};
        int top = 4;
        for (const auto& l : kLines) {
            // Each line gets its own dc because clips only narrow. The boxes run from 4 to 24, 24
            // to 46 and 46 to 76, so a second clip on the same dc would leave nothing to draw in.
            ui::PaintDc dc(this);
            ui::Rect box{4, top, 296, top + l.height + 8};
            if (afresh) dc.IntersectClipRect(box);
            ui::LogFont lf = ui::DefaultLogFont();
            lf.lfHeight = l.height;
            lf.lfWeight = l.weight;
            lf.lfItalic = std::uint8_t(l.italic);
            dc.SelectObject(ui::Font(lf));
            dc.SetTextColor(l.colour);
            dc.SetBkMode(ui::TRANSPARENT);
            dc.DrawText("合计金额：100.00元 Wavy fij", box, ui::DT_SINGLELINE | ui::DT_VCENTER);
            top = box.bottom;
        }
    }
};

// What the display shows of the window after its next paint.
ui::Image Shown(Labels& w, const std::string& file, const std::function<bool(const ui::Image&)>& done) {
    // Read before the invalidation, so that a changed count proves a paint has happened since.
    // Pictures are ignored until then. On a timeout the result is the last picture loaded, or an
    // empty one if there was none.
    const int before = w.paints;
    w.InvalidateRect(nullptr);
    ui::Image shown;
    ui::PumpMessagesUntil(
        [&] {
            if (w.paints == before || !ui::testing::CompareWithScreen(w.GetSafeHwnd(), file).taken) return false;
            return shown.Load(file) && done(shown);
        },
        3s);
    return shown;
}

bool SamePixels(const ui::Image& a, const ui::Image& b) {
    // Two empty images count as different, so a capture that failed cannot pass as a match.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetWidth() == 0) return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
}

// The ctest case platform_ui_real_display_16 runs this on a 16-bit display.
TEST(RealDisplay16, TextRepaintedOnASixteenBitScreenShowsAsTextDrawnAfresh) {
    // OnX11 must be evaluated first, since it starts the application that primaryScreen() depends
    // on.
    if (!OnX11() || QGuiApplication::primaryScreen()->depth() != 16) GTEST_SKIP() << "needs a 16-bit X display";
    testkit::TempDir dir("display16");
    Labels w;
    ASSERT_TRUE(w.Create("labels", ui::WS_POPUP, {40, 40, 340, 160}, nullptr));
    w.ShowWindow(ui::SW_SHOW);
    w.afresh = true;
    ui::Image last;
    // The reference is accepted once two captures in a row agree. The first is compared with the
    // empty `last` and so is never taken as settled.
    const ui::Image afresh = Shown(w, (dir.path() / "afresh.png").string(), [&](const ui::Image& now) {
        const bool settled = SamePixels(now, last);
        last = now;
        return settled;
    });
    ASSERT_GT(afresh.GetWidth(), 0);
    w.afresh = false;
    // The second pass repaints after an unclipped paint has already been shown, so a difference
    // that appears only on repeating is caught too.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // Stops at the first picture equal to the reference; the full wait is spent only on
        // failure, and the check below then sees the last picture.
        const ui::Image kept = Shown(w, (dir.path() / "kept.png").string(), [&](const ui::Image& now) {
            return SamePixels(now, afresh);
        });
        EXPECT_TRUE(SamePixels(kept, afresh));
    }
}

}  // namespace
