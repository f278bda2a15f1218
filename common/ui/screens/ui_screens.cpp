// Renders every control of the kit in each of its states into PNG files, so
// that anyone can look at what the controls draw:
//   build/bin/ui_screens [folder]      (default: build/screens)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "commonui/create_static.h"
#include "commonui/gif_animator.h"
#include "commonui/picture_ex.h"
#include "commonui/ui_button.h"
#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "commonui/ui_picture.h"
#include "commonui/waitfor_dlg.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/testing.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

// Set once at the start of main; the paths of the shots, the strip and the shipped pictures are
// built on it, so nothing may be shot before that.
fs::path g_out;
// Counts only files that were really written; main returns failure when it is still 0 at the end.
int g_written = 0;

// Queued messages are handled first, so that simulated input and changed properties have reached
// the window before it is drawn. A failed write is reported and the run goes on with the next
// picture.
void shot(ui::Window& w, const std::string& name) {
    ui::PumpMessages();
    if (ui::testing::RenderToPng(w.GetSafeHwnd(), g_out / (name + ".png")))
        ++g_written;
    else
        std::fprintf(stderr, "ui_screens: could not write %s\n", name.c_str());
}

// The four faces side by side, as a strip button takes them.
std::string Strip(const std::string (&files)[4]) {
    // The first face sets the cell size for all four, so a face of another size is fitted into
    // that cell. With faces 100 wide, face 2 fills x from 200 to 300.
    ui::Image faces[4];
    for (int i = 0; i < 4; ++i) (void)faces[i].Load(files[i]);
    const int w = faces[0].GetWidth(), h = faces[0].GetHeight();
    ui::MemoryDc dc(4 * w, h);
    for (int i = 0; i < 4; ++i) dc.DrawImage(faces[i], ui::Rect{i * w, 0, (i + 1) * w, h});
    // The assets folder has to exist by now; main creates it before it calls this.
    const fs::path p = g_out / "assets" / "strip.png";
    dc.GetImage().SavePng(p);
    return p.string();
}

// The common parent of the controls, with a plain light ground. Labels, edits and pictures are
// shot through it, so that what lies around them is in the file too.
class Panel : public ui::Window {
protected:
    void OnPaint() override {
        ui::PaintDc dc(this);
        dc.FillSolidRect(GetClientRect(), ui::Rgb(246, 248, 250));
    }
};

}  // namespace

int main(int argc, char** argv) {
    g_out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::RenderOffscreen();
    std::error_code ec;
    // With an error code the call does not throw; a folder that cannot be made shows up as failed
    // writes in shot().
    fs::create_directories(g_out / "assets", ec);
    ui::InitUi();
    // Has to come before the blocks below, which take their button faces, the role picture and the
    // animation from the image folder under g_out.
    testkit::ShipPictures(g_out);

    Panel panel;
    panel.Create("screens", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 120, 50}, nullptr);

    // Buttons: the colour style in its four states, image files, the strip.
    {
        // Each block owns its controls, so they are destroyed at its end and do not show in the
        // panel shots of the next block.
        CUIButton b;
        b.Create("确定", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 110, 40}, &panel, 1);
        b.SetColorStyle(ui::Rgb(0, 122, 204), ui::Rgb(28, 151, 234), ui::Rgb(0, 84, 153),
                        ui::Rgb(180, 180, 180), true);
        b.SetTextColors(ui::Rgb(255, 255, 255), ui::Rgb(255, 255, 255), ui::Rgb(230, 230, 230),
                        ui::Rgb(120, 120, 120));
        shot(b, "button_style1_normal");
        ui::testing::MouseMove(b.GetSafeHwnd(), {5, 5});
        shot(b, "button_style1_hover");
        ui::testing::MouseDown(b.GetSafeHwnd(), {5, 5});
        shot(b, "button_style1_down");
        ui::testing::MouseUp(b.GetSafeHwnd(), {5, 5});
        // The pointer leaves after the click, so the next picture shows what the click itself left
        // behind and not the hover state.
        ui::testing::MouseLeave(b.GetSafeHwnd());
        shot(b, "button_style1_latched");
        // The click left the button selected; that is cleared first, so the disabled picture shows
        // the disabled state alone.
        b.SetSelected(false);
        b.EnableWindow(false);
        shot(b, "button_style1_disabled");
    }
    {
        // The login button's four faces, and the four side by side as a strip.
        std::string files[4];
        const char* states[4] = {"normal", "hover", "down", "disabled"};
        // For i = 1 this gives image/btnlogin_hover.png under the output folder. The order must
        // match the parameters of SetImages and the cells of the strip.
        for (int i = 0; i < 4; ++i) files[i] = (g_out / "image" / ("btnlogin_" + std::string(states[i]) + ".png")).string();
        std::string strip = Strip(files);
        // The same shots are taken with the restricted flag off and on; the tag keeps the second
        // round from overwriting the files of the first.
        for (bool restricted : {false, true}) {
            CUIButton b;
            b.Create("收银", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 110, 40}, &panel, 2);
            b.SetImages(files[0], files[1], files[2], files[3], false, restricted);
            b.SetTextColor(ui::Rgb(255, 255, 255));
            std::string tag = restricted ? "_restricted" : "";
            shot(b, "button_style5_normal" + tag);
            ui::testing::MouseMove(b.GetSafeHwnd(), {5, 5});
            shot(b, "button_style5_hover" + tag);
            ui::testing::MouseLeave(b.GetSafeHwnd());
            // The same button now takes the same faces from one strip, so its style 6 pictures can
            // be compared with those of style 5. The pointer has left before, so the first one is
            // not hovered.
            b.SetImageStrip(strip, false, restricted);
            shot(b, "button_style6_normal" + tag);
            ui::testing::MouseMove(b.GetSafeHwnd(), {5, 5});
            shot(b, "button_style6_hover" + tag);
            ui::testing::MouseLeave(b.GetSafeHwnd());
        }
        CUIButton f;
        f.Create("查询", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 110, 40}, &panel, 3);
        f.SetColorStyle(ui::Rgb(240, 240, 240), ui::Rgb(225, 238, 250), ui::Rgb(200, 220, 240),
                        ui::Rgb(200, 200, 200), false);
        f.SetNotify(true, &panel);
        ui::testing::SetFocusTo(f.GetSafeHwnd());
        shot(f, "button_focus_frame");
        f.SetCaption("下移", 14);
        f.m_nStyle = 3;
        f.m_nCaptionX = 8;
        shot(f, "button_style3_caption_x8");
    }

    // Labels: text with its red star, check box and radio button.
    {
        // The panel is resized to leave 10 pixels around the label, which ends at 210, 30.
        panel.MoveWindow(0, 0, 220, 40);
        CUILabel label;
        label.Create("商户名称*", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 210, 30}, &panel, 4);
        shot(panel, "label_highlight");
        label.m_nMode = 1;
        label.SetLabelText("记住密码", "");
        shot(panel, "label_check_off");
        label.SetCheck(true);
        shot(panel, "label_check_on");
        // The check set in mode 1 is kept through the change of mode, which is why the radio
        // button is shot on first and off afterwards.
        label.m_nMode = 2;
        shot(panel, "label_radio_on");
        label.SetCheck(false);
        shot(panel, "label_radio_off");
    }

    // Edits: the flat border, the lit border, the refusal beside the edit.
    {
        panel.MoveWindow(0, 0, 330, 60);
        CUIEdit edit;
        edit.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {10, 15, 130, 37}, &panel, 5);
        edit.m_nMode = 3;
        ui::testing::TypeText(edit.GetSafeHwnd(), "ab12");
        shot(panel, "edit_normal");
        ui::testing::MouseMove(edit.GetSafeHwnd(), {5, 5});
        // The hover state may come a little after the move, so this waits for it, for one second
        // at most; the picture is taken in either case.
        ui::PumpMessagesUntil([&] { return edit.IsHover(); }, std::chrono::seconds(1));
        shot(panel, "edit_hover");
        // The edit ends at x = 130 while the panel is 330 wide, which leaves room for the refusal
        // drawn beside it.
        ui::testing::TypeText(edit.GetSafeHwnd(), "#");
        shot(panel, "edit_refused_character");
    }

    // A picture, a link static, a still CPictureEx.
    {
        panel.MoveWindow(0, 0, 220, 80);
        CUIPicture pic;
        pic.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 70, 70}, &panel, 6);
        pic.SetImage((g_out / "image" / "role.png").string(), true, true);
        CCreateStatic link;
        link.SetTextColor(ui::Rgb(0, 102, 204));
        link.SetFontStyle(16, true, 400);
        // This call creates the window, so colour and font are set before it. The text has 130
        // pixels; if it is wider, OnPaint lowers the font height from 16 step by step, down to 9
        // at the least.
        link.SetItemText("201405060001", {80, 30, 210, 50}, &panel, 7);
        shot(panel, "picture_and_link");
    }

    // The wait dialog with a frame of its animation.
    {
        const std::string gif = (g_out / "image" / "checking.gif").string();
        CWaitfordlg dlg;
        dlg.SetGifPath(gif);
        // DoModal does not return until the dialog is ended, so this work is handed over
        // beforehand and runs inside the modal loop. It holds dlg by reference, which is valid
        // because dlg outlives DoModal.
        ui::RunOnUiThread([&] {
            ui::PumpMessagesUntil([&] { return dlg.Animator().FramesShown() >= 2; }, std::chrono::seconds(2));
            // The animator counts a frame before it hands over the drawing, so the second frame
            // may still be waiting in the queue here.
            ui::PumpMessages();
            shot(dlg, "wait_dialog");
            dlg.EndWait();
        });
        dlg.DoModal();
    }

    std::printf("ui_screens: %d pictures in %s\n", g_written, g_out.string().c_str());
    // Success needs at least one written file as well as no missing picture.
    return g_written > 0 && testkit::NoPictureMissing("ui_screens") ? 0 : 1;
}
