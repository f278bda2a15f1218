// Renders the binding dialog (both modes), the lock screen, the password
// protection modes, the password-change reminder and the account page into PNG
// files for people to look at:
//   build/bin/bind_screens [folder]      (default: build/screens)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/host_context.h"
#include "bind/account_dlgs.h"
#include "bind/indexbindlg.h"
#include "bind/lock_screen.h"
#include "bind/pwd_prot_dlg.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing.h"
#include "testkit/screen_shots.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path g_out;

void Bitmap(int id, int w, int h, std::uint32_t top, std::uint32_t bottom) {
    const std::string name = "skin_" + std::to_string(id) + ".png";
    testkit::GradientPicture(w, h, top, bottom).SavePng(g_out / "assets" / name);
    ui::RegisterResource(ui::ResourceKind::Bitmap, id, "assets/" + name);
}

void Picture(const fs::path& dir, const char* name, int w, int h, std::uint32_t top, std::uint32_t bottom,
             std::uint8_t alpha = 255) {
    testkit::GradientPicture(w, h, top, bottom, alpha).SavePng(dir / "image" / name);
}

}  // namespace

int main(int argc, char** argv) {
    g_out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    fs::create_directories(g_out / "assets");
    const fs::path program = g_out / "assets" / "program";
    fs::create_directories(program / "image");
    fs::create_directories(program / "log");
    ui::InitUi();
    ui::SetResourceBase(g_out);
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    testkit::ScreenShots shots(g_out, "bind_screens");
    const auto Shot = [&shots](ui::Window& w, const std::string& name) { shots.Shot(w, name); };
    for (int id : {150, 151, 148, 149}) Bitmap(id, 76, 34, 0xFF48C6EE, 0xFF0F99C8);
    Bitmap(152, 327, 50, 0xFFFFFFFF, 0xFFCFE8F2);
    for (int id : {130, 131, 132, 133}) Bitmap(id, 85, 27, 0xFF48C6EE, 0xFF0F99C8);
    for (int id : {189, 190, 191, 192}) Bitmap(id, 90, 26, 0xFFF0F0F0, 0xFFC0C0C0);
    Picture(program, "lockscreen_bg.png", 877, 542, 0xFF2B5876, 0xFF4E4376);
    Picture(program, "lockscreenuser.png", 100, 100, 0xFFFFFFFF, 0xFFB0C4DE);
    Picture(program, "edit_bg.png", 192, 31, 0xFFFFFFFF, 0xFFE0E0E0);
    Picture(program, "lockscreenbtn.png", 192, 31, 0xFF48C6EE, 0xFF0F99C8);
    Picture(program, "findpwdbk.png", 400, 300, 0xFFFFFFFF, 0xFFE8F3F8);
    Picture(program, "pwdsetbk.png", 400, 240, 0xFFFFFFFF, 0xFFE8F3F8);
    Picture(program, "step_password.png", 120, 60, 0xFF48C6EE, 0xFF0F99C8, 160);

    HostContext host;
    host.m_strAppDir = program.string() + "/";
    host.m_strUserId = "cashier";
    host.m_strPassword = "123456";
    host.m_strMerchNo = "898440153990001";
    host.m_strMerchName = "测试商户";
    host.m_strTermNo = "43904110";
    g_pubdata = &host;

    {
        CIndexbindlg first;
        first.m_strPresetUser = "cashier";
        first.m_strPresetPassword = "123456";
        first.CreateModeless();
        Shot(first, "bind_dialog");
        CIndexbindlg rebind;
        rebind.m_bRebind = 1;
        rebind.CreateModeless();
        Shot(rebind, "bind_dialog_rebind");
    }
    {
        ui::Window main;
        main.Create("main", ui::WS_POPUP, {0, 0, 879, 599}, nullptr);
        CCLockScreen lock(&main);
        lock.ShowLock(0);
        Shot(lock, "lock_screen");
    }
    for (int mode : {0, 1, 2, 3}) {
        CPwdProtSetDlg dlg;
        dlg.m_nMode = mode == 0 ? 0 : 1;
        dlg.CreateModeless();
        if (mode >= 2) {
            dlg.Item(CPwdProtSetDlg::kPassword)->SetWindowText("123456");
            dlg.OnSave7028();
        }
        if (mode == 3) dlg.m_nMode = 3;  // the done page, without a server
        if (mode == 3)
            for (int id : {CPwdProtSetDlg::kCaption1, CPwdProtSetDlg::kCaption2, CPwdProtSetDlg::kSmsHint,
                           CPwdProtSetDlg::kPhone, CPwdProtSetDlg::kCode, CPwdProtSetDlg::kGetCode})
                dlg.Item(id)->ShowWindow(ui::SW_HIDE);
        dlg.Invalidate(true);
        Shot(dlg, "pwd_protection_mode" + std::to_string(mode));
    }
    {
        CModifyPwdDlg reminder;
        reminder.CreateModeless();
        Shot(reminder, "pwd_change_reminder");
        CMyLFTDlg account;
        account.CreateModeless();
        Shot(account, "account_page");
    }
    g_pubdata = nullptr;
    std::printf("bind_screens: %d pictures in %s\n", shots.written(), g_out.string().c_str());
    return shots.written() == 9 ? 0 : 1;
}
