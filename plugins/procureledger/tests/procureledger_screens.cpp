// procureledger_screens [folder]: pictures of the procurement ledger's page
// with handled and unhandled rows and each search input, the download dialog
// mid-run, the voucher and the purchaser card, into build/screens.
#include <cstdio>
#include <filesystem>

#include "beihx_datadown_dlg.h"
#include "beihx_show_dlg.h"
#include "clientdb/client_db.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "procureledger/procure_download.h"
#include "show_pingzheng_dlg.h"
#include "sim/frontend_server.h"
#include "sim/procurement_book.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

// Takes the pictures in an order that builds on itself: the download fills client.db, two of its
// orders are marked handled, and the list, the voucher and the card then read that database.
int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(out, "procureledger_screens");
    fs::create_directories(out / "assets");
    const fs::path progDir = out / "assets" / "procureledger";
    fs::create_directories(progDir);
    // A database left by an earlier run would bring its old rows and states into the pictures.
    fs::remove(progDir / "client.db");
    testkit::RenderOffscreen();
    ui::InitUi();
    // Answers message boxes at once, so that an unattended run does not stop at one.
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    testkit::ShipPictures(progDir, {"procureledger"});

    sim::FrontEndServer fe;
    const procure::Settings settings{fe.url(), progDir.string() + "/", "898100000000001", "demo", 5};
    // The download dialog while its second page is on its way.
    {
        CBeihxDataDownDlg dlg(nullptr, settings);
        // The picture is taken inside the handler for page 2, before its reply is returned. The
        // dialog therefore has the first page behind it and is still waiting for the second. The
        // call waits for the picture, so the reply cannot overtake it.
        fe.script("C0004", sim::ReplyWith{[&](const sim::RecordedRequest&, const Json::Value& m) {
                      if (m["curPage"].asString() == "2") ui::RunOnUiThreadAndWait([&] { shots.Shot(dlg, "procure_download_midrun"); });
                      return sim::procurementPageReply(m, {14, false});
                  }});
        dlg.DoModal();
    }
    {
        CClientDb db;
        // With both states present the list shows handled rows beside unhandled ones.
        if (db.Open(progDir.string() + "/client.db"))
            for (const char* no : {"BHX100014", "BHX100012"})
                db.UpdateField("bhxorderinfo", "orderstatues", "1", clientdb::sql::Condition::Eq("orderno", no));
    }

    ui::Window host;
    host.Create("host", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 877, 599}, nullptr);
    CBeihxShowDlg page(&host, settings);
    page.CreateModeless();
    page.MoveWindow(2, 159, 871, 409);
    page.ShowWindow(ui::SW_SHOW);
    ui::PumpMessages();
    shots.Shot(page, "procure_list");
    const struct {
        const char* key;
        const char* name;
    } inputs[] = {{"OrderStatus", "procure_search_state"},
                  {"CaigsName", "procure_search_name"},
                  {"OrderNo", "procure_search_orderno"},
                  {"OrderTime", "procure_search_dates"}};
    for (const auto& in : inputs) {
        page.FieldCombo().SelectByKey(in.key);
        // The page changes its search input on this notification, which is sent by hand after the
        // selection made in code.
        page.SendMessage(ui::WM_COMMAND, ui::MakeWParam(34731, ui::CBN_SELCHANGE), 0);
        if (std::string(in.key) == "CaigsName") page.SearchEdit().SetWindowText("采购商1");
        ui::PumpMessages();
        shots.Shot(page, in.name);
    }

    for (int mode : {1, 0}) {
        CShowPingZhengDlg dlg(&host, progDir.string() + "/");
        dlg.SetMode(mode);
        dlg.SetOrderNo("BHX100013");
        // Queued before DoModal, because that call blocks until the dialog ends. The modal loop
        // runs this work, which takes the picture and closes the dialog.
        ui::RunOnUiThread([&] {
            ui::PumpMessages();
            shots.Shot(dlg, mode ? "procure_voucher" : "procure_purchaser_card");
            dlg.EndDialog(ui::IDOK);
        });
        dlg.DoModal();
    }
    std::printf("procureledger_screens: %d pictures in %s\n", shots.written(), out.string().c_str());
    // Eight pictures are one of the download, one of the list, four of search inputs and two of
    // the voucher dialog's modes. One fewer makes the exit code 1.
    return shots.written() == 8 && testkit::NoPictureMissing("procureledger_screens") ? 0 : 1;
}
