// expodesk_screens [folder]: the exhibition cashier window normal (booths
// chosen, T+0 texts) and maximised, the amount dialog, the hot-key settings
// and the booth download under way, into build/screens.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/host_context.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "expodesk/expo_dialogs.h"
#include "expodesk/expo_state.h"
#include "expodesk/tanyishou_dlg.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/top_level.h"
#include "sim/booth_catalogue.h"
#include "sim/frontend_server.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

// Draws five pictures of the cashier's windows without a display, using a temporary program
// folder, a delivered store with six booths and a simulated front end. The environment, the screen
// description and the host record are set up before a window is built, because the windows read
// them. For each dialog the steps are queued with RunOnUiThread and DoModal then runs them in its
// own loop. The steps take the picture and, except for the download, close the dialog, without
// which DoModal would not return. The exit code is 0 when five pictures were written and no
// picture was reported missing.
int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(out, "expodesk_screens");
    const fs::path screen = out / "assets" / "expodesk_screen.json";
    fs::create_directories(screen.parent_path());
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the platform plugin reads it. The variable must be set before InitUi starts the application.
    std::ofstream(screen) << R"({"screens":[{"name":"s","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
    testkit::RenderOffscreen();
    ui::InitUi();
    // A message box would wait for a click that nobody makes, so the hook answers OK at once.
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });

    testkit::TempDir dir("expodesk-screens");
    testkit::ScopedEnv registry("SUITE_REGISTRY_ROOT", (dir.path() / "registry").string());
    HostContext ctx;
    // The trailing slash matters, since file names are appended to this folder as plain text.
    ctx.m_strAppDir = dir.str() + "/";
    testkit::ShipPictures(dir.path(), {"expodesk"});
    ctx.m_strRole = "收银员";
    ctx.m_strUserId = "zhanhui01";
    // The T+0 texts show for the flag 1 together with the status 01 in the third entry. The first
    // two entries are the day's limit and the amount still available.
    ctx.m_bT0Enabled = 1;
    ctx.m_strT0Info[0] = "50000.00";
    ctx.m_strT0Info[1] = "12800.00";
    ctx.m_strT0Info[2] = "01";
    // No host loads the plugin here, so the pointers to the host record are set by hand before the
    // first window. ctx is declared in main and outlives the dialogs that use it.
    g_pubdata = &ctx;
    Expo().hostContext = &ctx;
    if (!clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db").empty()) return 1;
    {
        CClientDb db;
        if (!db.Open(dir.str() + "/client.db")) return 1;
        const char* names[] = {"东区一号", "东区二号", "西区展台", "南门特装", "北厅标准展位", "中庭岛屿"};
        for (int i = 0; i < 6; ++i)
            (void)db.InsertBooth("B" + std::to_string(i + 1), names[i], "A-0" + std::to_string(i + 1));
    }
    // The third byte decides the size, and 0 opens the window at its normal size, which the first
    // picture needs.
    std::ofstream(dir.path() / "ShortcutRemark.dat", std::ios::binary) << "100";
    {
        CTanyishou dlg(nullptr, &ctx);
        ui::RunOnUiThread([&] {
            // Booth list rows 1, 3 and 4 are copied with their amounts. The rows go straight into
            // the lists, so the grid and the total are refreshed afterwards. The total then reads
            // 5061.00, from 1200.50, 860 and 3000.5.
            for (const auto& [row, amount] : {std::pair<int, const char*>{1, "1200.50"}, {3, "860"}, {4, "3000.5"}})
                dlg.lists().Add(dlg.lists().list.Cell(row, 1), dlg.lists().list.Cell(row, 2), "", amount);
            dlg.selectedGrid().Refresh();
            dlg.UpdateTotal();
            ui::PumpMessages();
            shots.Shot(dlg, "expodesk_window");
            dlg.ShowWindow(ui::SW_MAXIMIZE);
            // Twenty rows is the maximised grid's count, so the wait ends when the new layout has
            // reached the grid and the picture doesn't catch it halfway.
            ui::PumpMessagesUntil([&] { return dlg.selectedGrid().GetRows() == 20; }, std::chrono::seconds(5));
            shots.Shot(dlg, "expodesk_window_maximised");
            dlg.SendMessage(ui::WM_COMMAND, 1174, 0);
        });
        dlg.DoModal();
    }
    {
        CZWPayDlg amount(nullptr);
        amount.SetBoothNo("A-01");
        amount.SetBoothName("东区一号");
        ui::RunOnUiThread([&] {
            amount.amountEdit().SetWindowText("1200.50");
            shots.Shot(amount, "expodesk_amount");
            amount.SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
        });
        amount.DoModal();
    }
    {
        CTYSShortcutDlg settings(nullptr, ctx.m_strAppDir);
        ui::RunOnUiThread([&] {
            shots.Shot(settings, "expodesk_settings");
            settings.SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
        });
        settings.DoModal();
    }
    {
        // The server lives in this block, so it is still there when DoModal returns.
        sim::FrontEndServer fe;
        // The first batch at once, the later ones slowly: the picture shows it under way.
        fe.script("0001", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                      return sim::boothCatalogueReply(m, {40, {}, ""});
                  }},
                  sim::Times{1});
        fe.script("0001", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                      // Forty booths need three more batches after the first, each held back 800
                      // ms. That leaves time to take the picture between the first batch and the
                      // second.
                      return sim::boothCatalogueReply(m, {40, {}, ""});
                  }},
                  sim::Delay{std::chrono::milliseconds(800)});
        CZWDownLoad download(nullptr, {fe.url(), "", "898000000000777", ""}, dir.str() + "/client.db");
        ui::RunOnUiThread([&] {
            // The wait is for one exact text that belongs to a total of 40, so the two must be
            // changed together. After ten seconds the picture is taken whatever the text says.
            ui::PumpMessagesUntil([&] { return download.GetDlgItem(1225)->GetWindowText() == "22%"; },
                                  std::chrono::seconds(10));  // the first batch in
            shots.Shot(download, "expodesk_download");
        });
        // No step closes this dialog. It ends by itself when the download is over.
        download.DoModal();
    }
    return shots.written() == 5 && testkit::NoPictureMissing("expodesk_screens") ? 0 : 1;
}
