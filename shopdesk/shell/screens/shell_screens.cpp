// Renders the start window on each of its tabs, the navigation slideshow
// mid-fade, the update notice and the online update dialog into PNG files for people to look at:
//   build/bin/shell_screens [folder]      (default: build/screens)
// The skin pictures are not shipped: stand-ins are drawn into a program folder
// beside the pictures.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/host_context.h"
#include "base/module_dir.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing.h"
#include "shell/advertonbh.h"
#include "shell/indexmaindlg.h"
#include "shell/release_info_dlg.h"
#include "shell/upd_online_dlg.h"
#include "shell/update_notice.h"
#include "testkit/screen_shots.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path g_out;
testkit::ScreenShots* g_shots = nullptr;

void Shot(ui::Window& w, const std::string& name) {
    g_shots->Shot(w, name);
}

// A stand-in skin picture: a vertical gradient, optionally with a word on it.
void Skin(const fs::path& file, int w, int h, std::uint32_t top, std::uint32_t bottom,
          const std::string& word = {}, ui::ColorRef ink = ui::Rgb(255, 255, 255)) {
    std::vector<std::uint32_t> px(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto mix = [&](int shift) {
                const int a = int((top >> shift) & 0xFF), b = int((bottom >> shift) & 0xFF);
                return std::uint32_t(a + (b - a) * y / std::max(1, h - 1)) << shift;
            };
            px[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 0xFF000000u | mix(16) | mix(8) | mix(0);
        }
    ui::Image picture = ui::Image::FromArgb(w, h, px.data());
    if (!word.empty()) {
        ui::MemoryDc dc(picture);
        dc.SetBkMode(ui::TRANSPARENT);
        dc.SetTextColor(ink);
        dc.DrawText(word, ui::Rect{0, 0, w, h}, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
        picture = dc.GetImage();
    }
    picture.SavePng(file);
}

void MakeSkins(const fs::path& image) {
    fs::create_directories(image);
    Skin(image / "mainbg.png", 800, 599, 0x2B7BD6, 0xF2F6FB);
    Skin(image / "homelogo1.png", 233, 60, 0xFFFFFF, 0xE8F0FA, "岚帆台商户客户端", ui::Rgb(30, 90, 170));
    Skin(image / "logoico.png", 19, 19, 0xFFB020, 0xF07000);
    Skin(image / "toptitle_words.png", 167, 16, 0x2B7BD6, 0x2B7BD6, "岚帆台客户端");
    const struct {
        const char* stem;
        const char* word;
        int w, h;
    } buttons[] = {{"consold", "登录", 85, 92}, {"download", "下载", 85, 92}, {"userinfo", "信息", 85, 92},
                   {"help", "帮助", 85, 92},    {"sysmin", "-", 33, 22},      {"sysclose", "x", 37, 22}};
    for (const auto& b : buttons) {
        Skin(image / (std::string(b.stem) + "_normal.png"), b.w, b.h, 0x3C8CE0, 0x2468B8, b.word);
        Skin(image / (std::string(b.stem) + "_hover.png"), b.w, b.h, 0x5AA6F0, 0x3C80D0, b.word);
        Skin(image / (std::string(b.stem) + "_down.png"), b.w, b.h, 0x1C5AA0, 0x164A88, b.word);
    }
    Skin(image / "navigation1.png", 877, 599, 0x1E6FD0, 0xFFFFFF, "第一步：绑定终端", ui::Rgb(20, 40, 80));
    Skin(image / "navigation2.png", 877, 599, 0x20A060, 0xFFFFFF, "第二步：登录收银", ui::Rgb(20, 40, 80));
    Skin(image / "navigation3.png", 877, 599, 0xD07020, 0xFFFFFF, "第三步：开始收款", ui::Rgb(20, 40, 80));
    Skin(image / "bkg_updonline.png", 400, 295, 0xE8F2FC, 0xFFFFFF);
    Skin(image / "Update_bg.png", 413, 298, 0xE8F2FC, 0xFFFFFF);
    Skin(image / "sysclose_normal.png", 37, 22, 0x3C8CE0, 0x2468B8, "x");
    // The update dialogs' button bitmaps 130 (disabled) to 133 (hover).
    for (int id : {130, 131, 132, 133}) {
        const std::string name = "skin_" + std::to_string(id) + ".png";
        Skin(image / name, 85, 27, id == 133 ? 0x5AA6F0 : 0x3C8CE0, 0x2468B8);
        ui::RegisterResource(ui::ResourceKind::Bitmap, id, "image/" + name);
    }
}

// The notice of an optional update waiting in UpdateFolder.
void UpdateNotice(const fs::path& program) {
    fs::create_directories(program / kUpdateFolder);
    std::ofstream(program / kUpdateFolder / kUpdateInfo, std::ios::binary)
        << "非强制更新\r\n软件版本号\r\n1.0.22\r\n1. 收款页面加载更快\r\n2. 修复打印小票的问题\r\n";
    std::ofstream(program / kUpdateFolder / kInstaller, std::ios::binary) << "#!/bin/sh\n";
    CReleaseInfoDlg notice(nullptr, program.string() + "/", "1.0.20", 1);
    if (!notice.CheckUpdateInfo()) return;
    ui::RunOnUiThread([&] {
        ui::PumpMessagesUntil([&] { return notice.IsWindowVisible(); }, 5s);
        Shot(notice, "update_notice");
        notice.EndDialog(ui::IDOK);
    });
    notice.DoModal();
    fs::remove_all(program / kUpdateFolder);
}

// The online update dialog offering a program update (the answer is canned).
void OnlineUpdate(HostContext& ctx) {
    std::ofstream(ctx.m_strAppDir + "config/autoupdate.xml", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<Info>\n<Version>V1.0.20</Version>\n"
           "<SoftVer>V1.0.20</SoftVer>\n<DataVer>V1.0.5</DataVer>\n<ShowUpdHints>1</ShowUpdHints>\n</Info>\n";
    CUpdOnLineDlg dialog(nullptr, ctx);
    dialog.post = [](const std::string&, std::string& reply) {
        reply = "{\"RetCode\":\"00\",\"VerStatus\":\"P10\",\"NewSoftVer\":\"V1.0.22\",\"NewDataVer\":\"V1.0.5\","
                "\"NewInstallMD5\":\"\",\"NewSoftMD5\":\"\",\"NewDataMD5\":\"\",\"VerDownloadPath\":\"http://127.0.0.1/\"}";
        return 0;
    };
    ui::RunOnUiThread([&] {
        ui::PumpMessagesUntil([&] { return dialog.IsWindowVisible(); }, 5s);
        Shot(dialog, "online_update");
        dialog.EndDialog(ui::IDCANCEL);
    });
    dialog.DoModal();
}

void StartWindow() {
    CIndexmaindlg wnd;
    ui::RunOnUiThread([&] {
        ui::PumpMessagesUntil([&] { return wnd.IsWindowVisible(); }, 5s);
        Shot(wnd, "start_window");
        const struct {
            int tab;
            const char* name;
        } tabs[] = {{CIndexmaindlg::kTabDownload, "start_window_download"},
                    {CIndexmaindlg::kTabInfo, "start_window_info"},
                    {CIndexmaindlg::kTabHelp, "start_window_help"}};
        for (const auto& t : tabs) {
            wnd.SendMessage(ui::WM_COMMAND, ui::MakeWParam(unsigned(t.tab), ui::BN_CLICKED));
            Shot(wnd, t.name);
        }
        wnd.EndDialog(ui::IDCANCEL);
    });
    wnd.DoModal();
}

void Slideshow() {
    CAdverToNbh nav;
    nav.m_nStartMode = 1;
    ui::RunOnUiThread([&] {
        ui::PumpMessagesUntil([&] { return nav.IsWindowVisible(); }, 5s);
        Shot(nav, "navigation_first");
        nav.SendMessage(ui::WM_COMMAND, ui::MakeWParam(CAdverToNbh::kNext, ui::BN_CLICKED));
        nav.KillTimer(CAdverToNbh::kFadeTimer);  // the ticks are stepped here, not by the clock
        for (int i = 0; i < 12; ++i) nav.FadeTick();
        Shot(nav, "navigation_mid_fade");
        nav.EndDialog(ui::IDOK);
    });
    nav.DoModal();
}

}  // namespace

int main(int argc, char** argv) {
    g_out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(g_out, "shell_screens");
    g_shots = &shots;
    fs::create_directories(g_out);
    const fs::path program = g_out / "program";
    ui::SetResourceBase(program);
    MakeSkins(program / "image");
    SetModuleDirOverride(program.string());
    static HostContext ctx;
    ctx.m_strAppDir = program.string() + "/";
    ctx.m_strSoftVer = "1.0.20";
    g_pubdata = &ctx;
    ui::InitUi();

    StartWindow();
    Slideshow();
    fs::create_directories(program / "config");
    ctx.m_strInstNo = "0001";
    ctx.m_strMerchNo = "898440358120001";
    UpdateNotice(program);
    OnlineUpdate(ctx);
    std::printf("shell_screens: %d pictures in %s\n", g_shots->written(), g_out.string().c_str());
    return g_shots->written() == 8 ? 0 : 1;
}
