#include "batch_screens.h"

#include <fstream>

#include "batch_making_page.h"
#include "batch_review_pages.h"
#include "import_error_dlg.h"
#include "maindlg.h"
#include "platform/ui/app.h"
#include "remitdesk/params.h"
#include "remitdesk/spreadsheet_bridge.h"
#include "showprint_dlg.h"
#include "sim/payout_batches.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

void ShootBatchPages(testkit::ScreenShots& shots, CRemitdeskmaindlg& main, const fs::path& progDir,
                     sim::FrontEndServer& fe) {
    std::ofstream(progDir / "config.xml")
        << "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSettleMs>0</PayoutSettleMs>"
           "<PayoutShownMs>0</PayoutShownMs><PayoutCloseMs>0</PayoutCloseMs><PayoutImportStartMs>0</PayoutImportStartMs>"
           "<PayoutImportReadMs>0</PayoutImportReadMs><PayoutBatchPauseMs>0</PayoutBatchPauseMs></Info>";
    std::error_code ec;
    for (const char* file : {remit::SpreadsheetBridge::kLibraryFile, remit::SpreadsheetBridge::kReaderFile})
        fs::copy_file(fs::path(SUITE_BIN_DIR) / file, progDir / file, fs::copy_options::overwrite_existing, ec);
    main.Spreadsheet().Load(progDir);
    sim::serveBatchUploads(fe, {{}, {}, false});
    auto* making = dynamic_cast<CRemitdeskplzddlg*>(main.Page(CRemitdeskPage::BatchMaking));
    auto* review = dynamic_cast<CRemitdeskplzddlg1*>(main.Page(CRemitdeskPage::BatchReview));
    if (!making || !review) return;

    main.ShowBatchPage(making);
    ui::PumpMessages();
    shots.Shot(main, "remit_batch_making_empty");
    making->showErrors = [](const std::vector<std::string>&) {};
    making->PathEdit().SetWindowText((fs::path(TEST_SHEETS) / "eleven.xls").string());
    making->Import();
    for (int row : {0, 2, 3}) making->List().SetCheck(row, true);
    making->RecalcTotals();
    ui::PumpMessages();
    shots.Shot(main, "remit_batch_making_rows");

    {
        CCRemitdeskpldrerror d(&main);
        for (int i = 1; i <= 3; ++i)
            d.AddFailure("收款人" + std::to_string(i) + ",62220200000000000" + std::to_string(10 + i) +
                         ",测试银行第1支行,102100000001,100.00,13800138000,货款,第" + std::to_string(i) + "行");
        d.CreateModeless();
        d.ShowWindow(ui::SW_SHOW);
        ui::PumpMessages();
        shots.Shot(d, "remit_batch_import_errors");
    }

    making->PayChecked();
    review->SetPayer({"付款人1", "6217000000000000006", "301100010001", "测试银行第1支行"});
    review->Label(CRemitdeskplzddlg1::kAgree).SetCheck(true);
    ui::PumpMessages();
    shots.Shot(main, "remit_batch_review");

    remit::SetParam("YHKFK", "1");
    review->runCard = [](CShowprintdlg&) { return true; };
    review->Pay();
    ui::PumpMessagesUntil([&] { return !review->busy(); }, std::chrono::seconds(10));
    ui::PumpMessages();
    shots.Shot(main, "remit_batch_confirm");
    main.HideBatchPages();
}
