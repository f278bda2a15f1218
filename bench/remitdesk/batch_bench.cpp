// Batch payouts: a 10,000-row payee sheet read and checked, its import and
// upload against the front-end simulator without pauses, and the 7009 of 500
// orders built.
#include <benchmark/benchmark.h>

#include "sync_count.h"
#include <sys/resource.h>

#include <filesystem>

#include "base/host_context.h"
#include "base/public_data.h"
#include "delivered_db.h"
#include "remitdesk/batch_confirm.h"
#include "remitdesk/batch_import.h"
#include "remitdesk/batch_upload.h"
#include "remitdesk/local_data.h"
#include "remitdesk/spreadsheet_bridge.h"
#include "sim/frontend_server.h"
#include "sim/payout_batches.h"
#include "testkit/temp_dir.h"

namespace {

const std::string kSheet = std::string(TEST_SHEETS) + "/payees_10000.xls";

double PeakMegabytes() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_maxrss) / 1024.0;
}

void BM_ReadAndCheck10000Rows(benchmark::State& state) {
    const double before = PeakMegabytes();
    remit::SpreadsheetBridge bridge;
    bridge.Load(SUITE_BIN_DIR);
    std::size_t rows = 0;
    for (auto _ : state) {
        const remit::ImportRead read = remit::ReadImportFile(bridge, kSheet);
        if (!read.refusal.empty()) state.SkipWithError(read.refusal.c_str());
        rows = read.rows.size();
    }
    state.counters["rows"] = double(rows);
    // The process's peak, and what the reading added to the peak before it.
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["added_MB"] = PeakMegabytes() - before;
}
BENCHMARK(BM_ReadAndCheck10000Rows)->Unit(benchmark::kMillisecond)->Iterations(5);

// The import and the upload of 1,000 batches as the page's worker runs them;
// without the store, the figure leaves out plorders' 1,000 commits.
void ImportAndUpload(benchmark::State& state, bool withStore) {
    sim::FrontEndServer fe;
    sim::serveBatchUploads(fe, {{}, {}, false});
    testkit::TempDir dir{"remit-batch-bench"};
    clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
    HostContext ctx;
    ctx.m_strAppDir = dir.str() + "/";
    ctx.m_strUrl = fe.url();
    ctx.m_strMerchNo = "898440153990001";
    ctx.m_strUserId = "cashier";
    g_pubdata = &ctx;
    ClearPublicData();
    remit::SpreadsheetBridge bridge;
    bridge.Load(SUITE_BIN_DIR);
    remit::UploadSetup setup{"cashier", ctx.m_strMerchNo, withStore ? remit::ClientDbPath(ctx.m_strAppDir) : std::string(),
                             std::chrono::milliseconds(0)};
    int listed = 0;
    const std::uint64_t syncs = benchsyncs::Syncs();
    for (auto _ : state) {
        const remit::ImportRead read = remit::ReadImportFile(bridge, kSheet);
        remit::UploadEvents events;
        events.orders = [&](std::vector<remit::UploadedOrder> orders) { benchmark::DoNotOptimize(orders.data()); };
        listed = remit::UploadBatches(read.rows, setup, events).listed;
    }
    state.counters["listed"] = listed;
    state.counters["syncs"] = double(benchsyncs::Syncs() - syncs) / double(state.iterations());
    g_pubdata = nullptr;
}
void BM_ImportAndUpload10000Rows(benchmark::State& state) {
    ImportAndUpload(state, true);
}
void BM_ImportAndUpload10000RowsWithoutTheStore(benchmark::State& state) {
    ImportAndUpload(state, false);
}
BENCHMARK(BM_ImportAndUpload10000Rows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportAndUpload10000RowsWithoutTheStore)->Unit(benchmark::kMillisecond)->Iterations(1);

// Built and sent: the simulator's answer is part of the figure, so the
// building alone takes less.
void BM_Confirm500OrdersBuilt(benchmark::State& state) {
    sim::FrontEndServer fe;
    HostContext ctx;
    ctx.m_strUrl = fe.url();
    ctx.m_strMerchNo = "898440153990001";
    g_pubdata = &ctx;
    ClearPublicData();
    std::vector<remit::BatchOrder> orders(500);
    remit::BatchTotals totals;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        orders[i].OrderNo = "PL2026122700" + std::to_string(100000 + i);
        orders[i].xiaoji = "102.20";
        totals.Add("100.00", "2.00", "0.20", "102.20");
    }
    const remit::PayoutPayer payer{"付款人", "6217000000000000005", "301100010001", "测试银行第1支行"};
    for (auto _ : state) {
        const remit::BatchConfirmResult r = remit::ConfirmBatch(orders, payer, totals);
        if (!r.ok) state.SkipWithError(r.error.c_str());
    }
    const auto sent = fe.requests();
    state.counters["request_bytes"] = sent.empty() ? 0.0 : double(sent.back().message().size());
    g_pubdata = nullptr;
}
BENCHMARK(BM_Confirm500OrdersBuilt)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
