// The making page importing and uploading 10,000 rows without pauses, with a
// 10 ms timer on the UI thread: the longest gap between its ticks is the
// longest the window did not answer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "base/public_data.h"
#include "batch_making_page.h"
#include "delivered_db.h"
#include "maindlg.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "remitdesk/local_data.h"
#include "remitdesk/spreadsheet_bridge.h"
#include "remitdesk_state.h"
#include "sim/frontend_server.h"
#include "sim/payout_batches.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

// Notes the longest time between two of its ticks.
class TickWatch : public ui::Dialog {
public:
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    Clock::duration longest{0};

protected:
    void OnTimer(std::uintptr_t) override {
        const auto now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
    }
};

void BM_PageImportOf10000RowsLongestStall(benchmark::State& state) {
    sim::FrontEndServer fe;
    sim::serveBatchUploads(fe, {{}, {}, false});
    testkit::TempDir dir{"remit-page-bench"};
    clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
    for (const char* file : {remit::SpreadsheetBridge::kLibraryFile, remit::SpreadsheetBridge::kReaderFile})
        fs::copy_file(fs::path(SUITE_BIN_DIR) / file, dir.path() / file);
    dir.write("config.xml",
              "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutImportStartMs>0</PayoutImportStartMs>"
              "<PayoutImportReadMs>0</PayoutImportReadMs><PayoutBatchPauseMs>0</PayoutBatchPauseMs></Info>");
    HostContext ctx;
    ctx.m_strAppDir = dir.str() + "/";
    ctx.m_strUrl = fe.url();
    ctx.m_strMerchNo = "898440153990001";
    ctx.m_strUserId = "cashier";
    g_pubdata = &ctx;
    ClearPublicData();
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    Remit() = RemitState{};
    Remit().ctx = &ctx;
    ui::Dialog panel;
    panel.SetTemplate("panel", ui::WS_POPUP, ui::Size{795, 600});
    panel.CreateModeless();
    double stallMs = 0;
    int rows = 0;
    {
        CRemitdeskmaindlg main(&panel);
        main.CreateModeless();
        main.ShowWindow(ui::SW_SHOW);
        main.ShowFormAt(0, 0, 795, 600);
        ui::PumpMessagesUntil([&] { return main.preloadDone(); }, std::chrono::seconds(20));
        main.Spreadsheet().Load(dir.path());
        auto* making = dynamic_cast<CRemitdeskplzddlg*>(main.Page(CRemitdeskPage::BatchMaking));
        making->showErrors = [](const std::vector<std::string>&) {};
        TickWatch watch;
        watch.SetTemplate("", ui::WS_POPUP, ui::Size{10, 10});
        watch.CreateModeless();
        for (auto _ : state) {
            making->PathEdit().SetWindowText(std::string(TEST_SHEETS) + "/payees_10000.xls");
            watch.SetTimer(1, 10);
            watch.last = TickWatch::Clock::now();
            watch.longest = {};
            making->Import();
            watch.KillTimer(1);
            rows = making->List().GetRowCount();
            stallMs = std::chrono::duration<double, std::milli>(watch.longest).count();
        }
        watch.DestroyWindow();
    }
    state.counters["rows"] = rows;
    state.counters["longest_stall_ms"] = stallMs;
    WaitForBackgroundRequests();
    g_pubdata = nullptr;
}
BENCHMARK(BM_PageImportOf10000RowsLongestStall)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
