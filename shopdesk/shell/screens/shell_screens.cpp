// Renders the start window on each of its tabs, the navigation slideshow
// mid-fade, the update notice and the online update dialog into PNG files for people to look at:
//   build/bin/shell_screens [folder]      (default: build/screens)
// The windows take the suite's pictures from a program folder beside the shots.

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
            // The help page's web view starts its engine with the tab's first showing.
            if (t.tab == CIndexmaindlg::kTabHelp) {
                auto* help = static_cast<CIndexhelpdlg*>(wnd.PageOfTab(t.tab));
                ui::PumpMessagesUntil([&] { return help->browser().LoadedCount() > 0; }, 10s);
            }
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
    testkit::ShipPictures(program, {"shopdesk"});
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
    return g_shots->written() == 8 && testkit::NoPictureMissing("shell_screens") ? 0 : 1;
}
