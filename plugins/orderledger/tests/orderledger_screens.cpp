// orderledger_screens [folder]: pictures of the order ledger's list with a
// full and a partial page, the column chooser open, the refresh filter dialog
// in its three choices and the download dialog mid-run, into build/screens.
#include <cstdio>
#include <filesystem>

#include "all_indent_dlg.h"
#include "delivered_db.h"
#include "indent_download_dlg.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "refresh_indent_dlg.h"
#include "sim/frontend_server.h"
#include "sim/order_book.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

// Returns 0 only when all seven pictures were written and none is missing, so a build step can
// rely on the exit code. The download runs first, and the list is then opened with the same
// settings and so the same program folder.
int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(out, "orderledger_screens");
    const fs::path progDir = out / "assets" / "orderledger";
    fs::create_directories(progDir);
    // A client.db left by an earlier run would carry its orders into the pictures, so each run
    // starts from a new one.
    fs::remove(progDir / "client.db");
    if (!clientdb::fixture::MakeDeliveredDb(progDir / "client.db").empty()) return 1;
    testkit::RenderOffscreen();
    ui::InitUi();
    // Nobody is there to press a button: each message box is answered with OK at once instead of
    // blocking the run.
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    testkit::ShipPictures(progDir, {"orderledger"});

    sim::FrontEndServer fe;
    orders::Settings settings;
    settings.url = settings.downUrl = fe.url();
    settings.programDir = progDir.string() + "/";
    settings.merchNo = "898100000000001";
    settings.knownOrderPauseMs = 0;
    // The download dialog while its second request is on its way.
    {
        CIndentDownloadDlg dlg(nullptr, settings, {});
        long nth = 0;
        // The picture is taken from inside the server's handler: nth is still 1 when the second
        // request arrives, and the reply is built only after the shot, so the dialog is caught
        // waiting. The shot runs on the UI thread, which owns the dialog.
        fe.script("1003", sim::ReplyWith{[&](const sim::RecordedRequest&, const Json::Value& m) {
                      if (nth == 1) ui::RunOnUiThreadAndWait([&] { shots.Shot(dlg, "orders_download_midrun"); });
                      return sim::orderBookReply(m, {14, 2, -1}, nth++);
                  }});
        sim::serveOrderBook(fe, {14, 2, -1});  // its 8880; the 1003 above comes first
        dlg.DoModal();
    }

    ui::Window host;
    host.Create("host", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 877, 599}, nullptr);
    CAllIndentDlg list(&host, host.GetSafeHwnd(), settings);
    list.CreateModeless();
    list.MoveWindow(2, 159, 871, 409);
    list.ShowWindow(ui::SW_SHOW);
    ui::PumpMessages();
    shots.Shot(list, "orders_list_full_page");
    // Posing as the button's click message takes the same path as a user's click.
    list.SendMessage(ui::WM_COMMAND, ui::MakeWParam(34725, ui::BN_CLICKED), 0);  // 尾页
    ui::PumpMessages();
    shots.Shot(list, "orders_list_partial_page");
    list.SendMessage(ui::WM_COMMAND, ui::MakeWParam(CAllIndentChooseList::kListButton, ui::BN_CLICKED),
                     ui::LParam(list.Control(CAllIndentChooseList::kListButton)->GetSafeHwnd()));
    ui::PumpMessages();
    shots.Shot(list, "orders_column_chooser");

    for (int choice : {0, 1, 2}) {
        CRefreshIndentDlg dlg(&host);
        // Queued before DoModal, which blocks, so the work runs inside the modal loop with the
        // dialog up. EndDialog then lets DoModal return and the next choice begin.
        ui::RunOnUiThread([&] {
            dlg.Choose(choice);
            ui::PumpMessages();
            shots.Shot(dlg, "orders_refresh_choice" + std::to_string(choice));
            dlg.EndDialog(ui::IDCANCEL);
        });
        dlg.DoModal();
    }
    std::printf("orderledger_screens: %d pictures in %s\n", shots.written(), out.string().c_str());
    // Seven is one download picture, three of the list and three refresh choices.
    return shots.written() == 7 && testkit::NoPictureMissing("orderledger_screens") ? 0 : 1;
}
