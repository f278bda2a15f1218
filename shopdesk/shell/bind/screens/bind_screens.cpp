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

}  // namespace

int main(int argc, char** argv) {
    g_out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    fs::create_directories(g_out / "assets");
    const fs::path program = g_out / "assets" / "program";
    fs::create_directories(program / "image");
    fs::create_directories(program / "log");
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    testkit::ScreenShots shots(g_out, "bind_screens");
    const auto Shot = [&shots](ui::Window& w, const std::string& name) { shots.Shot(w, name); };
    testkit::ShipPictures(program, {"shopdesk"});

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
    return shots.written() == 9 && testkit::NoPictureMissing("bind_screens") ? 0 : 1;
}
