#include <benchmark/benchmark.h>

#include "addmain_dlg.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "detail_module.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;

namespace {

// A store with order "L<n>" of n goods lines.
void SaveOrder(const testkit::TempDir& dir, int n) {
    CClientDb db;
    db.Open(dir.str() + "/client.db");
    StoreBatch batch(db);
    clientdb::FullOrder o;
    o.OrderNo = "L" + std::to_string(n);
    o.OrderType = "N";
    o.amount = std::to_string(n) + ".00";
    o.TotalNum = std::to_string(n);
    o.PayState = "4";
    db.SaveFullOrder(false, o);
    for (int i = 1; i <= n; ++i) {
        clientdb::OrderGoodsInsert g;
        g.OrderNo = o.OrderNo;
        g.ID = i;
        g.GoodsID = "G" + std::to_string(i);
        g.GoodsName = "商品";
        g.MarketPrice = g.Subtotal = "1.00";
        g.num = "1";
        db.InsertOrderGoods(g);
    }
    batch.Commit();
}

// The window opened and closed again, its pages filled (the store read by
// each page as the viewer does).
void BM_OpenViewer(benchmark::State& state) {
    const int lines = int(state.range(0));
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    testkit::TempDir dir{"detail-bench"};
    clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
    SaveOrder(dir, lines);
    HostContext ctx;
    ctx.m_strAppDir = dir.str() + "/";
    for (auto _ : state) {
        Module() = DetailModule{};
        Module().ctx = &ctx;
        Module().voucherKind = 0;
        Module().params.Set("ORDERNO", "L" + std::to_string(lines));
        Module().params.Set("VIEWCHECK", "FALSE");
        Module().params.Set("FLAGS", "1");
        CAddmaindlg dlg(nullptr);
        int rows = 0;
        ui::RunOnUiThread([&] {
            rows = dlg.GoodsPage().Grid().GetRows();
            dlg.EndDialog(ui::IDOK);
        });
        dlg.DoModal();
        if (rows != lines + 1) state.SkipWithError("lines missing");
    }
}
BENCHMARK(BM_OpenViewer)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
