#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "addmain_dlg.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "detail_module.h"
#include "order_opener.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/page_printer.h"
#include "platform/ui/web_view.h"
#include "sim/stub_checkoutslip.h"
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

// 确认付款's amounts reaching the payment form: the ledger reads the order of
// 50 lines, builds its block, description and request, loads the form and
// hands them over up to ShowPayForm (the stand-in returns at once).
void BM_ConfirmToShowPayForm(benchmark::State& state) {
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    testkit::TempDir dir{"detail-pay-bench"};
    clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
    SaveOrder(dir, 50);
    sim::StubCheckoutSlip slip(dir.path());
    HostContext ctx;
    ctx.m_strAppDir = dir.str() + "/";
    OrderOpener opener([&] {
        OpenerContext c;
        c.ctx = &ctx;
        return c;
    });
    opener.Open({"L50", "柜台收银", "银行卡", "", true});  // no viewer here: the order becomes current
    for (auto _ : state) {
        opener.Pay("0.00&50.00&50.00", 0);
        state.PauseTiming();
        if (slip.Calls("ShowPayForm").empty()) state.SkipWithError("the form was not shown");
        slip.ClearCalls();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConfirmToShowPayForm)->Unit(benchmark::kMillisecond)->UseRealTime();

// The electronic voucher page printed to a file printer (the dialog answered).
void BM_PrintVoucherPage(benchmark::State& state) {
    ui::InitUi();
    testkit::TempDir dir{"detail-print-bench"};
    std::ofstream(dir.path() / "voucher.html")
        << "<html><head><title>签购单</title></head><body><h3>电子签购单</h3><table border=1>"
           "<tr><td>商户名称</td><td>测试商户</td></tr><tr><td>卡号</td><td>**** 0001</td></tr>"
           "<tr><td>金额</td><td>100.00</td></tr></table></body></html>";
    testkit::ScopedEnv printer("SUITE_PRINTER", dir.str() + "/lp");
    ui::SetPrintDialogHook([] { return true; });
    ui::Dialog page(nullptr);
    page.SetTemplate("voucher", ui::WS_POPUP, ui::Size{750, 430});
    page.CreateModeless();
    ui::WebView view;
    view.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {3, 30, 743, 422}, &page, 1437);
    view.Navigate((dir.path() / "voucher.html").string());
    for (auto _ : state)
        if (!view.Print()) state.SkipWithError("not printed");
    ui::SetPrintDialogHook(nullptr);
}
BENCHMARK(BM_PrintVoucherPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
