// Renders the login page with its validation code, the code picture and a
// cross-fade step of the slideshow's pixel buffers into PNG files:
//   build/bin/login_screens [folder]      (default: build/screens)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/host_context.h"
#include "base/module_dir.h"
#include "delivered_db.h"
#include "platform/ui/app.h"
#include "platform/ui/dib.h"
#include "platform/ui/image.h"
#include "platform/ui/msgbox.h"
#include "shell/indexconsolddlg.h"
#include "shell/start_window.h"
#include "testkit/screen_shots.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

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
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    fs::create_directories(out);
    testkit::ScreenShots shots(out, "login_screens");
    int written = 0;
    testkit::TempDir dir("login-screens");
    const fs::path root = dir.path();
    for (const char* sub : {"image", "log", "lua", "Lua", "config"}) fs::create_directories(root / sub);
    fs::copy_file(fs::path(SUITE_SOURCE_DIR) / "resources/Lua/validation.lua", root / "Lua/validation.lua");
    (void)clientdb::fixture::MakeDeliveredDb(root / "client.db");
    dir.write("config.xml",
              "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<Info>\n<VERIFYED>0</VERIFYED>\n"
              "<SAVEPASSWORD>0</SAVEPASSWORD>\n</Info>\n");
    testkit::ShipPictures(root, {"shopdesk"});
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
        written += shots.Shot(start, "login_page_with_code");
        start.DestroyWindow();
    }
    ui::Image code;
    if (code.Load(root / "image/0.bmp")) {
        // The 50 x 20 picture, enlarged four times so that the noise can be seen.
        ui::Dib24 small = ui::Dib24::FromImage(code);
        ui::Dib24 big(200, 80);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 200; ++x) big.SetPixel(x, y, small.GetPixel(x / 4, y / 4));
        written += big.ToImage().SavePng(out / "login_code_x4.png");
    }
    // The slideshow's cross-fade: half way from one navigation picture to the next.
    ui::Image first, second;
    (void)first.Load(root / "image/navigation1.png");
    (void)second.Load(root / "image/navigation2.png");
    const ui::Dib24 from = ui::Dib24::FromImage(first);
    const ui::Dib24 to = ui::Dib24::FromImage(second);
    ui::Dib24 display(877, 599);
    for (const int weight : {100, 52, 0}) {
        ui::CrossFade(to, from, weight, display);
        written += display.ToImage().SavePng(out / ("slideshow_fade_" + std::to_string(weight) + ".png"));
    }
    g_pubdata = nullptr;
    std::printf("login_screens: %d pictures in %s\n", written, out.string().c_str());
    return written == 5 && testkit::NoPictureMissing("login_screens") ? 0 : 1;
}
