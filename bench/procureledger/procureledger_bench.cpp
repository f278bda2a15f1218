#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>

#include "beihx_show_dlg.h"
#include "clientdb/client_db.h"
#include "platform/ui/app.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/messages.h"
#include "procureledger/procure_download.h"
#include "procureledger/voucher.h"
#include "sim/frontend_server.h"
#include "sim/procurement_book.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;

namespace {

std::vector<clientdb::ProcureOrderRecord> Orders(long n) {
    std::vector<clientdb::ProcureOrderRecord> v;
    for (long i = 1; i <= n; ++i) v.push_back(procure::MapOrderEntry(sim::procurementOrder(i)));
    return v;
}

// The whole download: 200 requests of five orders, each page one transaction.
void BM_Download1000(benchmark::State& state) {
    sim::FrontEndServer fe;
    sim::serveProcurementBook(fe, {1000, false});
    for (auto _ : state) {
        testkit::TempDir dir{"procure-bench"};
        std::atomic<bool> stop{false};
        const procure::Result r =
            procure::Download({fe.url(), dir.str() + "/", "898100000000001", "demo", 30}).Run(stop, {});
        if (r.stored != 1000 || r.requests != 200) state.SkipWithError("download incomplete");
    }
    // Seconds per order (kIsRate | kInvert over the orders stored).
    state.counters["per_order"] = benchmark::Counter(1000.0 * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Download1000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// 1,000 orders into the store: one transaction a page of five (as the
// download writes) beside the store opened and closed for every order.
void BM_StorePerPage(benchmark::State& state) {
    const auto orders = Orders(1000);
    for (auto _ : state) {
        testkit::TempDir dir{"procure-bench"};
        CClientDb db;
        db.Open(dir.str() + "/client.db");
        db.CreateTablesIfMissing("bhxorderinfo");
        for (std::size_t i = 0; i < orders.size(); i += procure::kPageSize) {
            StoreBatch batch(db);
            for (std::size_t k = i; k < i + procure::kPageSize && k < orders.size(); ++k) db.SaveProcureOrder(orders[k]);
            (void)batch.Commit();
        }
    }
}
BENCHMARK(BM_StorePerPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_StorePerOrder(benchmark::State& state) {
    const auto orders = Orders(1000);
    for (auto _ : state) {
        testkit::TempDir dir{"procure-bench"};
        {
            CClientDb db;
            db.Open(dir.str() + "/client.db");
            db.CreateTablesIfMissing("bhxorderinfo");
        }
        for (const auto& o : orders) {
            CClientDb db;
            db.Open(dir.str() + "/client.db");
            db.SaveProcureOrder(o);
            db.Close();
        }
    }
}
BENCHMARK(BM_StorePerOrder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// 下一页 over a table of 10,000 orders: count, page read and the list filled.
void BM_PagingStep10000(benchmark::State& state) {
    testkit::TempDir dir{"procure-bench"};
    {
        CClientDb db;
        db.Open(dir.str() + "/client.db");
        db.CreateTablesIfMissing("bhxorderinfo");
        StoreBatch batch(db);
        for (const auto& o : Orders(10000)) db.SaveProcureOrder(o);
        (void)batch.Commit();
    }
    ui::InitUi();
    ui::Window host;
    host.Create("host", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 877, 599}, nullptr);
    CBeihxShowDlg page(&host, {"http://127.0.0.1:1/", dir.str() + "/", "", "", 1});
    page.CreateModeless();
    page.ShowWindow(ui::SW_SHOW);
    ui::PumpMessages();
    for (auto _ : state) {
        const unsigned id = page.CurrentPage() < page.PageCount() ? 1104 : 1102;
        page.SendMessage(ui::WM_COMMAND, ui::MakeWParam(id, ui::BN_CLICKED), 0);
        ui::PumpMessages();
    }
}
BENCHMARK(BM_PagingStep10000)->Unit(benchmark::kMillisecond)->UseRealTime();

procure::VoucherTexts SampleVoucher() {
    procure::RowColumns row;
    const auto o = procure::MapOrderEntry(sim::procurementOrder(7));
    row["ordertime"] = o.ordertime;
    row["payman"] = o.payman;
    row["paycc"] = o.paycc;
    row["amount"] = o.amount;
    row["allmoney"] = o.allmoney;
    row["paystatus"] = "1";
    return procure::VoucherFromRow(o.orderno, row);
}

void BM_VoucherDrawAndSavePng(benchmark::State& state) {
    testkit::TempDir dir{"procure-bench"};
    const procure::VoucherTexts t = SampleVoucher();
    for (auto _ : state) {
        const ui::Image picture = procure::RenderVoucher(t, {});
        if (!ui::SaveImageByExtension(picture, dir.str() + "/v.png")) state.SkipWithError("not saved");
    }
}
BENCHMARK(BM_VoucherDrawAndSavePng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VoucherPrintToFilePrinter(benchmark::State& state) {
    testkit::TempDir dir{"procure-bench"};
    testkit::ScopedEnv printer("SUITE_PRINTER", dir.str() + "/lp");
    const procure::VoucherTexts t = SampleVoucher();
    for (auto _ : state) {
        if (procure::PrintPicture(procure::RenderVoucher(t, {}), "交易凭证") != procure::PrintOutcome::Printed)
            state.SkipWithError("not printed");
    }
}
BENCHMARK(BM_VoucherPrintToFilePrinter)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
