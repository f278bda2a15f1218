// Renders the login page with its validation code, the code picture and a
// cross-fade step of the slideshow's pixel buffers into PNG files:
//   build/bin/login_screens [folder]      (default: build/screens)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/host_context.h"
#include "base/module_dir.h"
#include "delivered_db.h"
#include "platform/ui/app.h"
#include "platform/ui/dib.h"
#include "platform/ui/image.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "shell/indexconsolddlg.h"
#include "shell/start_window.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path g_out;
int g_written = 0;

void Shot(ui::Window& w, const std::string& name) {
    ui::PumpMessagesFor(50ms);
    if (ui::testing::RenderToPng(w.GetSafeHwnd(), g_out / (name + ".png")))
        ++g_written;
    else
        std::fprintf(stderr, "login_screens: could not write %s\n", name.c_str());
}

// A skin picture: a vertical gradient with a darker rim.
ui::Image Gradient(int w, int h, std::uint32_t top, std::uint32_t bottom) {
    std::vector<std::uint32_t> px(std::size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto mix = [&](int shift) {
                const int a = int((top >> shift) & 0xFF), b = int((bottom >> shift) & 0xFF);
                int v = a + (b - a) * y / (h > 1 ? h - 1 : 1);
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1) v = v * 3 / 4;
                return std::uint32_t(v) << shift;
            };
            px[std::size_t(y * w + x)] = 0xFF000000u | mix(16) | mix(8) | mix(0);
        }
    return ui::Image::FromArgb(w, h, px.data());
}

class ScreenStart : public ui::Dialog, public IStartWindow {
public:
    ScreenStart() {
        SetTemplate("shopdesk", ui::WS_POPUP, {800, 599});
        g_pStartWnd = this;
    }
    ~ScreenStart() override { g_pStartWnd = nullptr; }
    void CloseAfterLogin() override {}
    std::string UrlText(int) const override { return {}; }
    CIndexconsolddlg page;

protected:
    bool OnInitDialog() override {
        SetBackgroundColor(ui::Rgb(28, 96, 150));
        page.CreatePage(this);
        const auto rc = GetClientRect();
        page.MoveWindow(2, 128, rc.Width() - 2, rc.Height() - 158);
        page.ShowWindow(ui::SW_SHOW);
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    g_out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    fs::create_directories(g_out);
    testkit::TempDir dir("login-screens");
    const fs::path root = dir.path();
    for (const char* sub : {"image", "log", "lua", "Lua", "config"}) fs::create_directories(root / sub);
    fs::copy_file(fs::path(SUITE_SOURCE_DIR) / "resources/Lua/validation.lua", root / "Lua/validation.lua");
    (void)clientdb::fixture::MakeDeliveredDb(root / "client.db");
    dir.write("config.xml", "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<Info>\n<VERIFYED>0</VERIFYED>\n"
                            "<SAVEPASSWORD>0</SAVEPASSWORD>\n</Info>\n");
    Gradient(284, 415, 0xFFFFFF, 0xDCE8F2).SavePng(root / "image/loginbg.png");
    Gradient(480, 128, 0xF4F8FB, 0xE2ECF4).SavePng(root / "image/loginlinkbg.png");
    for (const char* state : {"normal", "hover", "down", "disabled"})
        Gradient(230, 34, 0x3C8CDC, 0x1E64B4).SavePng(root / (std::string("image/btnlogin_") + state + ".png"));
    HostContext host;
    host.m_strAppDir = root.string() + "/";
    g_pubdata = &host;
    SetModuleDirOverride(root.string());
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });

    {
        ScreenStart start;
        start.CreateModeless();
        start.page.GetDlgItem(CIndexconsolddlg::kUser)->SetWindowText("operator1");
        start.page.GetDlgItem(CIndexconsolddlg::kPassword)->SetWindowText("123456");
        start.page.Invalidate();
        start.page.UpdateWindow();
        ui::PumpMessagesFor(50ms);
        Shot(start, "login_page_with_code");
        start.DestroyWindow();
    }
    ui::Image code;
    if (code.Load(root / "image/0.bmp")) {
        // The 50 x 20 picture, enlarged four times so that the noise can be seen.
        ui::Dib24 small = ui::Dib24::FromImage(code);
        ui::Dib24 big(200, 80);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 200; ++x) big.SetPixel(x, y, small.GetPixel(x / 4, y / 4));
        if (big.ToImage().SavePng(g_out / "login_code_x4.png")) ++g_written;
    }
    // The slideshow's cross-fade: half way from one navigation picture to the next.
    const ui::Dib24 from = ui::Dib24::FromImage(Gradient(877, 599, 0x2060A0, 0x60A0E0));
    const ui::Dib24 to = ui::Dib24::FromImage(Gradient(877, 599, 0xE08020, 0xF0D060));
    ui::Dib24 display(877, 599);
    for (const int weight : {100, 52, 0}) {
        ui::CrossFade(to, from, weight, display);
        if (display.ToImage().SavePng(g_out / ("slideshow_fade_" + std::to_string(weight) + ".png"))) ++g_written;
    }
    g_pubdata = nullptr;
    std::printf("login_screens: %d pictures in %s\n", g_written, g_out.string().c_str());
    return g_written == 5 ? 0 : 1;
}
