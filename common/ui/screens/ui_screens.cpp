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

namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

fs::path g_out;
int g_written = 0;

void shot(ui::Window& w, const std::string& name) {
    ui::PumpMessages();
    if (ui::testing::RenderToPng(w.GetSafeHwnd(), g_out / (name + ".png")))
        ++g_written;
    else
        std::fprintf(stderr, "ui_screens: could not write %s\n", name.c_str());
}

std::string picture(const std::string& name, int w, int h, std::vector<std::uint32_t> bands,
                    std::uint32_t alpha = 0xFF) {
    std::vector<std::uint32_t> px(std::size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = bands[std::size_t(x * int(bands.size()) / w)];
            // A soft vertical shade, so the pictures read as tiles.
            std::uint32_t shade = std::uint32_t(40 * y / std::max(1, h - 1));
            auto ch = [&](int shift) {
                return std::uint32_t(std::max(0, int((c >> shift) & 0xFF) - int(shade))) << shift;
            };
            px[std::size_t(y * w + x)] = (alpha << 24) | ch(16) | ch(8) | ch(0);
        }
    fs::path p = g_out / "assets" / (name + ".png");
    ui::Image::FromArgb(w, h, px.data()).SavePng(p);
    return p.string();
}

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
    fs::create_directories(g_out / "assets", ec);
    ui::InitUi();

    Panel panel;
    panel.Create("screens", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 120, 50}, nullptr);

    // Buttons: the colour style in its four states, image files, the strip.
    {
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
        ui::testing::MouseLeave(b.GetSafeHwnd());
        shot(b, "button_style1_latched");
        b.SetSelected(false);
        b.EnableWindow(false);
        shot(b, "button_style1_disabled");
    }
    {
        const std::uint32_t colours[4] = {0x3C8DBC, 0x5DADE2, 0x1F618D, 0xAAB7B8};
        std::string files[4];
        for (int i = 0; i < 4; ++i)
            files[i] = picture("tile" + std::to_string(i), 100, 30, {colours[i]}, 0xE0);
        std::string strip = picture("strip", 400, 30, {colours[0], colours[1], colours[2], colours[3]});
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
        panel.MoveWindow(0, 0, 220, 40);
        CUILabel label;
        label.Create("商户名称*", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 210, 30}, &panel, 4);
        shot(panel, "label_highlight");
        label.m_nMode = 1;
        label.SetLabelText("记住密码", "");
        shot(panel, "label_check_off");
        label.SetCheck(true);
        shot(panel, "label_check_on");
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
        ui::PumpMessagesUntil([&] { return edit.IsHover(); }, std::chrono::seconds(1));
        shot(panel, "edit_hover");
        ui::testing::TypeText(edit.GetSafeHwnd(), "#");
        shot(panel, "edit_refused_character");
    }

    // A picture, a link static, a still CPictureEx.
    {
        panel.MoveWindow(0, 0, 220, 80);
        CUIPicture pic;
        pic.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 70, 70}, &panel, 6);
        pic.SetImage(picture("picture", 30, 30, {0xE74C3C, 0xF1C40F}), true, true);
        CCreateStatic link;
        link.SetTextColor(ui::Rgb(0, 102, 204));
        link.SetFontStyle(16, true, 400);
        link.SetItemText("201405060001", {80, 30, 210, 50}, &panel, 7);
        shot(panel, "picture_and_link");
    }

    // The wait dialog with a frame of its animation.
    {
        std::string gif = (g_out / "assets" / "checking.gif").string();
        {
            // Two frames of 274 x 56: a bar that moves.
            std::vector<std::uint8_t> bytes{'G', 'I', 'F', '8', '9', 'a', 18, 1, 56, 0, 0x81, 0, 0};
            const std::uint8_t pal[12] = {255, 255, 255, 0, 122, 204, 220, 220, 220, 0, 0, 0};
            bytes.insert(bytes.end(), pal, pal + 12);
            for (int f = 0; f < 2; ++f) {
                bytes.insert(bytes.end(),
                             {0x21, 0xF9, 4, 0, 20, 0, 0, 0, 0x2C, 0, 0, 0, 0, 18, 1, 56, 0, 0, 2});
                std::vector<int> codes{4};
                int run = 0;
                for (int y = 0; y < 56; ++y)
                    for (int x = 0; x < 274; ++x) {
                        if (run == 1) {
                            codes.push_back(4);
                            run = 0;
                        }
                        bool bar = y > 22 && y < 34 && x > 20 + f * 100 && x < 140 + f * 100;
                        codes.push_back(bar ? 1 : (y == 0 || y == 55 || x == 0 || x == 273) ? 2 : 0);
                        ++run;
                    }
                codes.push_back(5);
                std::vector<std::uint8_t> data;
                std::uint32_t acc = 0;
                int n = 0;
                for (int c : codes) {
                    acc |= std::uint32_t(c) << n;
                    n += 3;
                    while (n >= 8) {
                        data.push_back(std::uint8_t(acc));
                        acc >>= 8;
                        n -= 8;
                    }
                }
                if (n) data.push_back(std::uint8_t(acc));
                for (std::size_t i = 0; i < data.size(); i += 255) {
                    std::size_t len = std::min<std::size_t>(255, data.size() - i);
                    bytes.push_back(std::uint8_t(len));
                    bytes.insert(bytes.end(), data.begin() + std::ptrdiff_t(i),
                                 data.begin() + std::ptrdiff_t(i + len));
                }
                bytes.push_back(0);
            }
            bytes.push_back(0x3B);
            std::ofstream(gif, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        CWaitfordlg dlg;
        dlg.SetGifPath(gif);
        ui::RunOnUiThread([&] {
            ui::PumpMessagesUntil([&] { return dlg.Animator().FramesShown() >= 2; }, std::chrono::seconds(2));
            ui::PumpMessages();
            shot(dlg, "wait_dialog");
            dlg.EndWait();
        });
        dlg.DoModal();
    }

    std::printf("ui_screens: %d pictures in %s\n", g_written, g_out.string().c_str());
    return g_written > 0 ? 0 : 1;
}
