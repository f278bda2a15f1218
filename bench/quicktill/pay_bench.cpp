#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/plugin_abi.h"
#include "base/request_head.h"
#include "platform/file_sync.h"
#include "sync_count.h"
#include "base/public_data.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "quicktill/cash_pay_dlg.h"
#include "quicktill/till_dlg.h"
#include "quicktill/till_state.h"
#include "quicktill_kit/front_post.h"
#include "base/order_row_text.h"
#include "bench/floor_store.h"
#include "sim/frontend_server.h"
#include "sim/stub_checkoutslip.h"
#include "sim/stub_txncore.h"
#include "till_folder.h"

namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;

namespace {

// The window with 50 rows on a folder with the stand-in form and core and the
// simulated front end; the host record lives for the process.
struct PayDesk {
    TillFolder folder;
    sim::FrontEndServer fe;
    sim::StubTxnCore core{folder.dir.path()};
    sim::StubCheckoutSlip slip{folder.dir.path()};
    platform::Module module;
    HostContext* host;
    std::unique_ptr<CFastCounterTillUIDlg> dlg;
    PayDesk() {
        // An installed folder has its log folder, so the log's lines are written.
        std::filesystem::create_directories(folder.dir.path() / "log");
        ui::InitUi();
        ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
        (void)module.Load(folder.dir.path() / "txncore.so");
        folder.ctx.m_strUrl = fe.url();
        folder.ctx.m_strMerchNo = "898000000000001";
        folder.ctx.m_strMerIsMerchFee = "1";
        static std::vector<std::unique_ptr<HostContext>> hosts;
        hosts.push_back(std::make_unique<HostContext>(folder.ctx));
        host = hosts.back().get();
        g_pubdata = host;
        Till().hostContext = host;
        Till().paymentLibrary = module.handle();
        dlg = std::make_unique<CFastCounterTillUIDlg>(nullptr);
        dlg->CreateModeless();
        for (int i = 0; i < 50; ++i) {
            dlg->GetDlgItem(1140)->SetWindowText("12.34");
            dlg->OnContinue();
        }
        ui::PumpMessages();
    }
    ~PayDesk() {
        dlg->DestroyWindow();
        (void)fe.waitForTransType("7018", std::chrono::seconds(2));
        ResetTill();
    }
};

// The order of 50 rows: its texts, block, records and the 50 scratch rows stored.
void BM_BuildOrderOf50Rows(benchmark::State& state) {
    PayDesk desk;
    for (auto _ : state) benchmark::DoNotOptimize(desk.dlg->BuildOrder());
}
BENCHMARK(BM_BuildOrderOf50Rows)->Unit(benchmark::kMillisecond);

// A press of a pay way to the payment form's ShowPayForm returning (the
// stand-in form shows nothing); the first run cold, then warm.
void BM_PressToShowPayFormCold(benchmark::State& state) {
    for (auto _ : state) {
        PayDesk desk;
        const auto start = Clock::now();
        desk.dlg->PayThroughPaymentForm(9);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_PressToShowPayFormCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_PressToShowPayFormWarm(benchmark::State& state) {
    PayDesk desk;
    desk.dlg->PayThroughPaymentForm(9);
    for (auto _ : state) desk.dlg->PayThroughPaymentForm(9);
}
BENCHMARK(BM_PressToShowPayFormWarm)->Unit(benchmark::kMillisecond);

// A new order's cash dialog, shown and settled, ready for its press.
void OpenCashDialog(PayDesk& desk, CQuickTillCashPayDlg& cash) {
    desk.dlg->BuildOrder();
    cash.SetAmountText(desk.dlg->totalText());
    cash.SetOrderInsertHead(WriteOrderRowText(desk.dlg->order()->head));
    cash.SetOrderRequest(desk.dlg->order()->orderJson);
    cash.CreateModeless();
    ui::PumpMessages();
}

// A cash payment through the dialog (order, notice, row, ticket), against the
// two raw round trips it makes.
void BM_CashPaymentThroughTheDialog(benchmark::State& state) {
    (void)benchsyncs::Syncs();
    PayDesk desk;
    platform::reg::FlushKeys();  // the window's own settings, written when it opened
    const std::uint64_t syncs = benchsyncs::Syncs();
    for (auto _ : state) {
        CQuickTillCashPayDlg cash(nullptr);
        OpenCashDialog(desk, cash);
        const auto start = Clock::now();
        cash.SendMessage(ui::WM_COMMAND, CQuickTillCashPayDlg::kPay, 0);
        ui::PumpMessagesUntil([&] { return !cash.busy(); }, std::chrono::seconds(30));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        cash.DestroyWindow();
    }
    FlushBugInfo();
    platform::reg::FlushKeys();
    state.counters["syncs_per_payment"] = double(benchsyncs::Syncs() - syncs) / double(state.iterations());
}
BENCHMARK(BM_CashPaymentThroughTheDialog)->Unit(benchmark::kMillisecond)->UseManualTime();

// From the press to the order request at the front end: what the dialog does
// before its first bytes leave (the worker's wake included).
void BM_CashPressToTheOrderRequest(benchmark::State& state) {
    PayDesk desk;
    for (auto _ : state) {
        CQuickTillCashPayDlg cash(nullptr);
        OpenCashDialog(desk, cash);
        const std::size_t before = desk.fe.requestCount();
        const auto start = Clock::now();
        cash.SendMessage(ui::WM_COMMAND, CQuickTillCashPayDlg::kPay, 0);
        (void)desk.fe.waitForRequests(before + 1, std::chrono::seconds(30));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        ui::PumpMessagesUntil([&] { return !cash.busy(); }, std::chrono::seconds(30));
        cash.DestroyWindow();
    }
}
BENCHMARK(BM_CashPressToTheOrderRequest)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_Raw1001And1004RoundTrips(benchmark::State& state) {
    PayDesk desk;
    desk.dlg->BuildOrder();
    const std::string order = desk.dlg->order()->orderJson;
    const std::string notice = CashNoticeRequest("898000000000001", "N1", "617.00", "demo");
    const std::uint64_t syncs = benchsyncs::Syncs();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PostToFrontEnd(desk.fe.url(), order, 10240));
        benchmark::DoNotOptimize(PostToFrontEnd(desk.fe.url(), notice, 82920));
    }
    state.counters["syncs_per_payment"] = double(benchsyncs::Syncs() - syncs) / double(state.iterations());
}
BENCHMARK(BM_Raw1001And1004RoundTrips)->Unit(benchmark::kMillisecond);

// The least a durable cash payment can take: the raw pair with exactly the two
// commits the payment needs between and after them, rows of the sizes a real
// payment of this order stores; no window, no log.
void BM_RawPairWithTheTwoDurableCommits(benchmark::State& state) {
    PayDesk desk;
    std::vector<int> goodsSizes;
    int orderSize = 0;
    {
        // One real payment, for the sizes of what it stored.
        CQuickTillCashPayDlg cash(nullptr);
        OpenCashDialog(desk, cash);
        cash.SendMessage(ui::WM_COMMAND, CQuickTillCashPayDlg::kPay, 0);
        ui::PumpMessagesUntil([&] { return !cash.busy(); }, std::chrono::seconds(30));
        cash.DestroyWindow();
        sqlite3* db = nullptr;
        if (sqlite3_open((desk.folder.dir.path() / "client.db").c_str(), &db) == SQLITE_OK) {
            std::string no;
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "select OrderNo from orders order by rowid desc limit 1;", -1, &st, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                no = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
            goodsSizes = bench::RowSizes(db, "select * from ordergoods where OrderNo=?;", no);
            const auto orders = bench::RowSizes(db, "select * from orders where OrderNo=?;", no);
            if (!orders.empty()) orderSize = orders.front();
        }
        sqlite3_close(db);
    }
    if (goodsSizes.empty() || orderSize == 0) {
        state.SkipWithError("the payment stored no rows");
        return;
    }
    desk.dlg->BuildOrder();
    const std::string order = desk.dlg->order()->orderJson;
    const std::string notice = CashNoticeRequest("898000000000001", "N1", "617.00", "demo");
    bench::FloorStore floor(desk.folder.dir.path(), goodsSizes, orderSize);
    const std::uint64_t syncs = benchsyncs::Syncs();
    std::uint64_t n = 0;
    bool stored = true;
    for (auto _ : state) {
        const std::string no = "F" + std::to_string(++n);
        benchmark::DoNotOptimize(PostToFrontEnd(desk.fe.url(), order, 10240));
        stored = floor.StoreOrder(no) && stored;
        benchmark::DoNotOptimize(PostToFrontEnd(desk.fe.url(), notice, 82920));
        stored = floor.MarkPaid(no) && stored;
    }
    if (!stored) state.SkipWithError("a floor commit failed");
    state.counters["syncs_per_payment"] = double(benchsyncs::Syncs() - syncs) / double(state.iterations());
    state.counters["goods_rows"] = double(goodsSizes.size());
    state.counters["order_row_bytes"] = orderSize;
}
BENCHMARK(BM_RawPairWithTheTwoDurableCommits)->Unit(benchmark::kMillisecond);

// The processor time the process spends while a cash dialog waits one second
// for a slow front end: no periodic wake-ups, so next to nothing.
void BM_CpuWhileACashDialogWaits(benchmark::State& state) {
    PayDesk desk;
    desk.fe.script("1001", sim::Script{std::nullopt, {}, std::chrono::milliseconds(1000), 200, false, false, -1});
    double cpuMs = 0;
    for (auto _ : state) {
        CQuickTillCashPayDlg cash(nullptr);
        OpenCashDialog(desk, cash);
        const std::clock_t before = std::clock();
        cash.SendMessage(ui::WM_COMMAND, CQuickTillCashPayDlg::kPay, 0);
        ui::PumpMessagesUntil([&] { return !cash.busy(); }, std::chrono::seconds(30));
        cpuMs += 1000.0 * double(std::clock() - before) / CLOCKS_PER_SEC;
        cash.DestroyWindow();
    }
    state.counters["cpu_ms_per_wait"] = cpuMs / double(state.iterations());
}
BENCHMARK(BM_CpuWhileACashDialogWaits)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
