// quicktill_screens [folder]: the quick cashier window normal and maximised
// with rows and the T+0 labels, its multi-line tip, the shortcut settings and
// the T+0 picture window, into build/screens.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "quicktill/shortcut_dlg.h"
#include "quicktill/till_dlg.h"
#include "quicktill/till_state.h"
#include "quicktill_kit/trans_pic_dlg.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"
#include "till_folder.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(out, "quicktill_screens");
    // A screen larger than the window, for the maximised picture.
    const fs::path screen = out / "assets" / "quicktill_screen.json";
    fs::create_directories(screen.parent_path());
    std::ofstream(screen) << R"({"screens":[{"name":"s","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
    testkit::RenderOffscreen();
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    TillFolder folder;
    g_pubdata = &folder.ctx;
    Till().hostContext = &folder.ctx;
    Till().merchant = 1;
    {
        CFastCounterTillUIDlg dlg(nullptr);
        dlg.m_nOpenCount = 1;
        dlg.m_bT0Enabled = true;
        ui::RunOnUiThread([&] {
            for (const char* amount : {"12.50", "8.00", "199.99", "35.20"}) {
                dlg.GetDlgItem(1140)->SetWindowText(amount);
                dlg.OnContinue();
            }
            dlg.IncreaseQuantity();
            ui::PumpMessages();
            shots.Shot(dlg, "quicktill_window");
            ui::testing::MouseMove(dlg.GetDlgItem(5044)->GetSafeHwnd(), {10, 10});
            shots.Shot(dlg, "quicktill_tip");
            dlg.ShowWindow(ui::SW_MAXIMIZE);
            ui::PumpMessagesUntil([&] { return dlg.grid().GetRows() == 20; }, std::chrono::seconds(5));
            shots.Shot(dlg, "quicktill_window_maximised");
            dlg.SendMessage(ui::WM_COMMAND, 5004, 0);
        });
        dlg.DoModal();
    }
    {
        CQuickTillShortCutDlg settings(nullptr, &folder.ctx, folder.ctx.m_strAppDir, 1);
        ui::RunOnUiThread([&] {
            shots.Shot(settings, "quicktill_shortcuts");
            settings.SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
        });
        settings.DoModal();
    }
    {
        CTransPicDlg picture(folder.ctx.m_strAppDir);
        ui::RunOnUiThread([&] {
            shots.Shot(picture, "quicktill_t0_picture");
            picture.SendMessage(ui::WM_COMMAND, 5040, 0);
        });
        picture.DoModal();
    }
    return shots.written() == 5 ? 0 : 1;
}
