/*
 * Runs the real dialog modally inside the test, over a drawn picture in place of the screen, and
 * drives it with synthetic mouse and key events. A script is queued on the UI thread before
 * DoModal and works on the dialog while its loop runs; message boxes and the popup menu are
 * answered by hooks, so nothing waits for a user. A selection goes through the dialog's states: 0
 * at rest, 1 covering the screen, 2 dragging, 3 with a finished rectangle and its bar, and back to
 * 0 on confirm or cancel. Results are checked in the flow's view, the settings file and the
 * messages the client window received.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "commonui/ui_button.h"
#include "mainwnd/snap_rules.h"
#include "platform/ui/app.h"
#include "platform/ui/hotkey_ctrl.h"
#include "platform/ui/menu.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen_capture.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window_frame.h"
#include "snapreader/snapreader_dlg.h"
#include "drawn_screen.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The main window's side: each 1224 it gets.
class Client : public ui::Window {
public:
    // The key code and its modifier flags, in order of arrival, so a test can check the number of
    // messages as well as their content.
    std::vector<std::pair<ui::WParam, ui::LParam>> got;
    ui::LResult WindowProc(const ui::Message& m) override {
        if (m.id == snapreader::kHotKeyChangedMessage) got.emplace_back(m.wParam, m.lParam);
        return ui::Window::WindowProc(m);
    }
};

// The screen as the cashier program shows it: an amount near the top, one
// lower down and a serial number.
ui::Dib24 Screen(int cx, int cy) {
    return DrawnScreen(cx, cy, {{20, 38, "88.00"}, {20, 110, QString::fromUtf16(u"\u00A51,234.50")},
                                {20, 200, "20261227000001"}});
}

// Each rectangle encloses one of the texts drawn above. kNearTop begins at y = 3, which leaves no
// room above it for the line with size and place.
constexpr ui::Rect kAmount{10, 65, 250, 125}, kSerial{10, 155, 400, 215}, kNearTop{10, 3, 200, 45};

}  // namespace

class SnapDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ui::InitUi();
        cwd = fs::current_path();
        fs::current_path(dir.path());  // temp.bmp goes to the current folder
        // The dialog's pictures by id, as the build drew them.
        ui::SetResourceBase(SUITE_BIN_DIR);
        ASSERT_TRUE(ui::LoadResourceTable(fs::path(SUITE_BIN_DIR) / "image" / "snapreader.tsv"));
        // Cleared for each test, so that the check in TearDown reports just the pictures this test
        // asked for in vain.
        ui::ResetMissingPictures();
        std::ofstream(settings()) << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Info>\n</Info>\n";
        ASSERT_TRUE(client.Create("client", ui::WS_POPUP, {0, 0, 10, 10}, nullptr));
        ui::SetMessageBoxHook([this](const ui::MessageBoxCall& c) {
            boxes.push_back(c.text);
            // By default questions are answered Yes and notices OK; a test that needs No puts in
            // its own hook.
            return c.flags & ui::MB_YESNO ? ui::IDYES : ui::IDOK;
        });
    }
    void TearDown() override {
        // The hooks refer to the fixture and to locals of the test body, so they are taken out
        // before those can be called again.
        ui::SetMessageBoxHook(nullptr);
        ui::SetPopupMenuHook(nullptr);
        EXPECT_EQ(ui::MissingPictures(), std::vector<std::string>{});
        ui::SetResourceBase({});
        client.DestroyWindow();
        // The process has to leave the temporary folder before dir removes it.
        fs::current_path(cwd);
    }
    std::string settings() const { return (dir.path() / "snapreader.xml").string(); }

    // Runs the dialog with `script` once it shows; the dialog is ended after it
    // when the script did not end it.
    int Run(const std::function<void(CSnapreaderDlg&)>& script) {
        // The client's handle goes in as decimal text, the form in which the program gets it as
        // its argument.
        CSnapreaderDlg dlg(settings(), std::to_string(client.GetSafeHwnd()));
        // The grabber supplies the drawn picture, so the texts to be recognized are the same on
        // any display.
        dlg.SetGrabber(Screen);
        dlg.SetDataPath(dir.str() + "/");
        ended = false;
        // DoModal does not return until the dialog ends, so the script has to be queued first.
        ui::RunOnUiThread([&] {
            ui::PumpMessagesUntil([&] { return dlg.IsWindowVisible(); }, 5s);
            script(dlg);
            // Without this a script that leaves the dialog open would keep DoModal from returning.
            // It also runs when an ASSERT has left the script early, since that returns from the
            // script alone.
            if (!ended) dlg.EndDialog(ui::IDCANCEL);
        });
        const int r = dlg.DoModal();
        return r;
    }
    static ui::Hwnd Item(CSnapreaderDlg& d, int id) { return d.GetDlgItem(id)->GetSafeHwnd(); }
    // Button 1 covers the screen, then a drag from the top left to the bottom right leaves a
    // finished rectangle, still to be confirmed or left. An ASSERT here returns from this helper
    // only; the calling script goes on.
    static void Select(CSnapreaderDlg& d, const ui::Rect& r) {
        ui::testing::Click(Item(d, 1), {5, 5});
        ASSERT_EQ(d.state(), 1);
        ui::testing::MouseDown(d.GetSafeHwnd(), {r.left, r.top});
        ui::testing::MouseDrag(d.GetSafeHwnd(), {r.right, r.bottom});
        ui::testing::MouseUp(d.GetSafeHwnd(), {r.right, r.bottom});
        ASSERT_EQ(d.state(), 3);
    }
    static ui::Point Inside(const ui::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // Button 2 ends the dialog itself, and the flag keeps Run from ending it a second time.
    void Finish(CSnapreaderDlg& d) {
        ui::testing::Click(Item(d, 2), {5, 5});
        ended = true;
    }

    testkit::TempDir dir{"snapdlg"};
    fs::path cwd;
    Client client;
    std::vector<std::string> boxes;
    bool ended = false;
};

// The whole path in one run: the amount is confirmed by double click, the serial number by the
// bar's button 1, and the file and the message are checked after the dialog has ended.
TEST_F(SnapDialog, BothStepsByDoubleClickAndByTheBarThenAltF9IsSentOnce) {
    const ui::Size screen = ui::PrimaryScreenSize();
    Run([&](CSnapreaderDlg& d) {
        // Remembered now, because the dialog itself is resized to cover the screen and must come
        // back to exactly this place.
        const ui::Rect placed = d.GetWindowRect();
        ui::testing::Click(Item(d, 1), {5, 5});
        EXPECT_EQ(d.state(), 1);
        EXPECT_EQ(d.GetWindowRect(), (ui::Rect{0, 0, screen.cx, screen.cy})) << "the client covers the screen";
        EXPECT_TRUE(d.IsTopMost());
        // The dialog's own window serves as the cover, so its controls would otherwise lie over
        // the picture of the screen.
        for (int id : {1, 2, 3, 4, 1002, 1003, 1004, 1008, 1009, 1010}) EXPECT_FALSE(d.GetDlgItem(id)->IsWindowVisible()) << id;
        ui::testing::MouseDown(d.GetSafeHwnd(), {kAmount.left, kAmount.top});
        ui::testing::MouseDrag(d.GetSafeHwnd(), {kAmount.right, kAmount.bottom});
        EXPECT_EQ(d.state(), 2);
        ui::testing::MouseUp(d.GetSafeHwnd(), {kAmount.right, kAmount.bottom});
        ASSERT_EQ(d.state(), 3);
        ASSERT_NE(d.bar(), nullptr);
        EXPECT_TRUE(d.bar()->IsWindowVisible());
        // The bar hangs below the rectangle's right corner: with right 250 and bottom 125 its
        // right edge is at 255 and its top at 130.
        EXPECT_EQ(d.bar()->GetWindowRect().left, kAmount.right - d.bar()->size().cx + 5);
        EXPECT_EQ(d.bar()->GetWindowRect().top, kAmount.bottom + 5);

        ui::testing::DoubleClick(d.GetSafeHwnd(), Inside(kAmount));
        EXPECT_EQ(d.state(), 0);
        EXPECT_EQ(d.flow().view().result, "1234.50");
        EXPECT_EQ(d.GetWindowRect(), placed) << "back at its place";
        EXPECT_FALSE(d.IsTopMost());
        EXPECT_TRUE(d.GetDlgItem(3)->IsWindowEnabled());
        EXPECT_TRUE(d.GetDlgItem(1004)->IsWindowVisible());
        EXPECT_EQ(dynamic_cast<CUIButton*>(d.GetDlgItem(1))->GetCaption(), "重新选择区域");

        ui::testing::Click(Item(d, 3), {5, 5});  // Yes: step 2
        ASSERT_EQ(d.flow().step(), 1);
        EXPECT_EQ(boxes.back(), "得到的金额是:1234.50请检查是否正确");
        Select(d, kSerial);
        ui::testing::Click(d.bar()->GetDlgItem(1)->GetSafeHwnd(), {5, 5});
        EXPECT_EQ(d.state(), 0);
        EXPECT_FALSE(d.bar()->IsWindowVisible());
        EXPECT_EQ(d.flow().view().result, "20261227000001");
        EXPECT_TRUE(d.GetDlgItem(2)->IsWindowEnabled());
        // 0x78 is 120, the code for F9; the file and the message carry it together with the flag 4
        // for Alt.
        d.hotKey().SetHotKey(0x78, ui::HOTKEYF_ALT);
        Finish(d);
    });
    // Two saves took place, one for each step, but the client is told once.
    ASSERT_EQ(client.got.size(), 1u);
    EXPECT_EQ(client.got[0], (std::pair<ui::WParam, ui::LParam>{0x78, 4}));
    const SnapSettings s = ReadSnapSettings(dir.str() + "/");
    EXPECT_EQ(s.amount.left, kAmount.left);
    EXPECT_EQ(s.amount.top, kAmount.top);
    EXPECT_EQ(s.amount.right, kAmount.right);
    EXPECT_EQ(s.amount.bottom, kAmount.bottom);
    EXPECT_EQ(s.serial.left, kSerial.left);
    EXPECT_EQ(s.serial.bottom, kSerial.bottom);
    EXPECT_EQ(s.cxscreen, screen.cx);
    EXPECT_EQ(s.cyscreen, screen.cy);
    EXPECT_EQ(s.vk, 0x78);
    EXPECT_EQ(s.sk, 4);
    EXPECT_FALSE(fs::exists(dir.path() / "temp.bmp")) << "the dialog's end removes it";
}

// The ways out of a finished rectangle: with a result or without one.
TEST_F(SnapDialog, MenuBarAndEscapeLeaveTheSelection) {
    std::vector<ui::MenuItem> shown;
    unsigned choose = 0;
    ui::SetPopupMenuHook([&](const std::vector<ui::MenuItem>& items, ui::Point) {
        // Kept for the check of texts and pictures after the run. The value returned stands for
        // the item picked, and each case sets it before its right click.
        shown = items;
        return choose;
    });
    // Each case leaves a finished rectangle in one way, with a fresh dialog for each. The menu's
    // 1025 confirms and 1026 leaves, as the bar's buttons 1 and 2 do.
    const struct {
        const char* way;
        std::function<void(CSnapreaderDlg&)> act;
        std::string result;  // "-" for none
        ui::Rect rect = kAmount;
    } cases[] = {
        {"menu 1025", [&](CSnapreaderDlg& d) {
             choose = 1025;
             d.SendMessage(ui::WM_RBUTTONDOWN, ui::MK_RBUTTON, ui::MakeLParam(Inside(kAmount).x, Inside(kAmount).y));
         }, "1234.50"},
        {"menu 1026", [&](CSnapreaderDlg& d) {
             choose = 1026;
             d.SendMessage(ui::WM_RBUTTONDOWN, ui::MK_RBUTTON, ui::MakeLParam(Inside(kAmount).x, Inside(kAmount).y));
         }, "-"},
        {"bar button 2", [](CSnapreaderDlg& d) { ui::testing::Click(d.bar()->GetDlgItem(2)->GetSafeHwnd(), {5, 5}); }, "-"},
        {"Escape", [](CSnapreaderDlg& d) { ui::testing::PressKey(d.GetSafeHwnd(), 0x1B); }, "-"},
        {"Escape on the bar", [](CSnapreaderDlg& d) { ui::testing::PressKey(d.bar()->GetSafeHwnd(), 0x1B); }, "-"},
        {"a size text near the top stays out", [](CSnapreaderDlg& d) {
             // The expected text is exactly 88.00, so the line with size and place, which has no
             // room above this rectangle, must not get into what is recognized.
             ui::testing::DoubleClick(d.GetSafeHwnd(), Inside(kNearTop));
         }, "88.00", kNearTop},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the check of the menu items below runs just for the cases
        // that opened the menu.
        shown.clear();
        Run([&](CSnapreaderDlg& d) {
            Select(d, c.rect);
            c.act(d);
            EXPECT_EQ(d.state(), 0) << c.way;
            EXPECT_TRUE(d.IsWindowVisible()) << c.way;
            if (c.result == "-") {
                // Without a result the result field stays hidden and button 3 for the next step
                // stays disabled.
                EXPECT_FALSE(d.GetDlgItem(1004)->IsWindowVisible()) << c.way;
                EXPECT_FALSE(d.GetDlgItem(3)->IsWindowEnabled()) << c.way;
            } else {
                EXPECT_EQ(d.flow().view().result, c.result) << c.way;
            }
        });
        if (!shown.empty()) {
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[0].text, "确定选区");
            EXPECT_EQ(fs::path(shown[0].bitmap).filename(), "130.png");
            EXPECT_EQ(fs::path(shown[0].checkedBitmap).filename(), "134.png");
            EXPECT_EQ(shown[1].text, "退出选区");
            EXPECT_EQ(fs::path(shown[1].checkedBitmap).filename(), "133.png");
        }
    }
    EXPECT_TRUE(client.got.empty()) << "no way out of a selection ends the dialog";
}

// An empty rectangle confirmed after a good one must clear the old text: were 1234.50 still there,
// it would pass for the result of the new selection.
TEST_F(SnapDialog, AClickWithoutADragAfterACaptureReadsNothing) {
    Run([&](CSnapreaderDlg& d) {
        Select(d, kAmount);
        ui::testing::DoubleClick(d.GetSafeHwnd(), Inside(kAmount));
        ASSERT_EQ(d.flow().view().result, "1234.50");
        // All four sides at 300 make press and release fall on the same point.
        Select(d, {300, 300, 300, 300});
        EXPECT_TRUE(d.bar()->IsWindowVisible()) << "the bar comes for an empty rectangle too";
        ui::testing::Click(d.bar()->GetDlgItem(1)->GetSafeHwnd(), {5, 5});
        EXPECT_EQ(d.state(), 0);
        EXPECT_EQ(d.flow().view().result, "");
    });
}

TEST_F(SnapDialog, EscapeInStepOneEndsAndTellsTheHeldKey) {
    // Replaces the empty file from SetUp before the dialog is built, so that the held key is
    // Alt+F9 and differs from the default 119.
    std::ofstream(settings()) << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Info>\n<vk>120</vk>\n<sk>4</sk>\n</Info>\n";
    Run([&](CSnapreaderDlg& d) {
        EXPECT_EQ(ui::SystemMenu(d.GetSafeHwnd()).back().id, 16u);
        EXPECT_EQ(ui::SystemMenu(d.GetSafeHwnd()).back().text, "关于 snapreader(&A)...");
        EXPECT_EQ(ui::WindowIcon(d.GetSafeHwnd(), true), 128);
        // Shift, Alt and F9 pressed in turn. Shift with Alt is turned into Ctrl by the rule for
        // allowed flags, so the control now shows another key than the file.
        for (unsigned k : {0x10u, 0x12u, 0x78u}) d.hotKey().SendMessage(ui::WM_KEYDOWN, k, 1);
        EXPECT_EQ(d.hotKey().GetHotKeyFlags(), ui::HOTKEYF_CONTROL) << "Shift+Alt is not allowed: Ctrl";
        ui::testing::PressKey(d.GetSafeHwnd(), 0x1B);
        ended = true;
    });
    ASSERT_EQ(client.got.size(), 1u);
    // Escape in step 1 sends the key from the file, 120 with 4; the Ctrl+F9 typed into the control
    // would have come as 120 with 2.
    EXPECT_EQ(client.got[0], (std::pair<ui::WParam, ui::LParam>{120, 4}));
}

// The cover: the screen dimmed (255 becomes 175), the rectangle undimmed in a
// dashed frame, its size and place above it; the picture stays once finished.
TEST_F(SnapDialog, TheCoverShowsTheRectangleUndimmedInADashedFrameWithItsSize) {
    Run([&](CSnapreaderDlg& d) {
        ui::testing::Click(Item(d, 1), {5, 5});
        const ui::Image cover = ui::testing::Render(d.GetSafeHwnd());
        // The point lies on the white ground, away from the texts and from the rectangle selected
        // later, so it shows the dimming alone.
        EXPECT_EQ(cover.GetPixel(500, 400), ui::Rgb(175, 175, 175));
        EXPECT_EQ(cover.GetAlpha(500, 400), 255) << "an opaque cover";
        Select(d, kAmount);
        const ui::Image shot = ui::testing::Render(d.GetSafeHwnd());
        EXPECT_EQ(shot.GetPixel(500, 400), ui::Rgb(175, 175, 175));
        // This is (240, 68): inside the frame, and expected to be as white as in the picture that
        // was grabbed.
        EXPECT_EQ(shot.GetPixel(kAmount.right - 10, kAmount.top + 3), ui::Rgb(255, 255, 255));
        int frame = 0, size = 0;
        // Counts the black pixels along the top edge, which is 240 pixels long.
        for (int x = kAmount.left; x < kAmount.right; ++x) frame += shot.GetPixel(x, kAmount.top) == 0;
        // The 15 rows just above the rectangle, y from 50 to 64, where the line with size and
        // place is drawn.
        for (int y = kAmount.top - 15; y < kAmount.top; ++y)
            for (int x = kAmount.left + 5; x < kAmount.right; ++x) size += shot.GetPixel(x, y) == 0;
        EXPECT_GT(frame, 40) << "the frame is drawn";
        // At least 41 and at most 199 of the 240 pixels are black: the lower bound proves there is
        // a frame, the upper one that it has gaps.
        EXPECT_LT(frame, kAmount.right - kAmount.left - 40) << "and dashed";
        EXPECT_GT(size, 30) << "大小(240 60)位置(10 65) above the rectangle";
    });
}

// A close request during a selection, answered No: the held key goes to the
// main window and the selection ends; the dialog stays.
TEST_F(SnapDialog, CloseAnsweredNoDuringASelectionCancelsItAndStays) {
    Run([&](CSnapreaderDlg& d) {
        Select(d, kAmount);
        // Replaces the fixture's hook in mid-run, because its Yes would mean to go on with the
        // settings.
        ui::SetMessageBoxHook([this](const ui::MessageBoxCall& c) {
            boxes.push_back(c.text);
            return ui::IDNO;
        });
        d.SendMessage(ui::WM_CLOSE);
        EXPECT_EQ(boxes.back(), "您还没有设置完成,是否继续设置");
        EXPECT_EQ(d.state(), 0);
        EXPECT_TRUE(d.IsWindowVisible());
        EXPECT_FALSE(d.IsTopMost());
    });
    // The file holds no key, so the default 119 without modifiers is sent. It comes once: Run
    // ending the dialog afterwards adds no second message.
    EXPECT_EQ(client.got, (std::vector<std::pair<ui::WParam, ui::LParam>>{{119, 0}}));
}
