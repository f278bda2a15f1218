#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include "all_indent_dlg.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "orderledger/order_views.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "plughost/plug_host.h"
#include "sim/frontend_server.h"
#include "sim/order_book.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;

namespace {

constexpr long kOrders = 100000;

// 100,000 orders over the last 400 days, every code of the tables, made once.
const testkit::TempDir& Store() {
    static const auto dir = [] {
        auto d = std::make_unique<testkit::TempDir>("views-bench");
        clientdb::fixture::MakeDeliveredDb(d->path() / "client.db");
        CClientDb db;
        db.Open(d->str() + "/client.db");
        StoreBatch batch(db);
        const std::time_t now = std::time(nullptr);
        const char* types = "1ABCDEFGHJKMNOPQRSUWXYZs";
        for (long i = 0; i < kOrders; ++i) {
            clientdb::FullOrder o;
            char no[32], date[32];
            std::snprintf(no, sizeof no, "A%07ld", i);
            const std::time_t at = now - (i % 400) * 86400L - (i % 86400);
            std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", std::localtime(&at));
            o.OrderNo = no;
            o.order_date = date;
            o.OrderType = std::string(1, types[i % 24]);
            o.PayState = std::string(1, "1451"[i % 4]);
            o.PayWay = std::string(1, char('1' + i % 7));
            o.CheckState = std::string(1, char('0' + i % 4));
            o.OrderSrc = std::string(1, "CHJMOSWm"[i % 8]);
            o.DeliverWay = std::string(1, char('0' + i % 3));
            o.BuyerName = o.RecvMan = "买家" + std::to_string(i % 500);
            o.RecvManContactWay = "1380000" + std::to_string(i % 1000);
            o.RecvManAddr = "地址" + std::to_string(i % 700);
            o.OutOrderNo = "W" + std::to_string(i);
            o.amount = "12.00";
            db.SaveFullOrder(false, o);
        }
        batch.Commit();
        return d;
    }();
    return *dir;
}

// One view change as the window makes it: count, page 1 read.
void BM_ViewChange(benchmark::State& state) {
    CClientDb db;
    db.Open(Store().str() + "/client.db");
    orders::OrderViews views;
    views.SetStore(&db);
    const int k = int(state.range(0));
    const std::vector<std::string>& fields = orders::SearchFields();
    std::string label;
    for (auto _ : state) {
        orders::Outcome o;
        if (k < 4) {
            static const char* periods[] = {"所有订单", "本月订单", "本周订单", "本日订单"};
            label = periods[k];
            o = views.ChoosePeriod(true, periods[k]);
        } else if (k < 4 + int(fields.size())) {
            orders::SearchInput in;
            in.fieldSelected = true;
            in.field = label = fields[std::size_t(k - 4)];
            in.text = "买家12";
            if (in.field == "订单号") in.text = "A00123";
            if (in.field == "收货人联系方式") in.text = "13800001";
            if (in.field == "第三方流水") in.text = "W9999";
            if (const auto* values = orders::FieldValues(in.field)) {
                in.valueSelected = true;
                in.value = values->front();
            }
            const std::time_t now = std::time(nullptr);
            in.from = orders::LocalDate(now - 30 * 86400L);
            in.to = orders::LocalDate(now);
            o = views.Search(in);
        } else if (k < 6 + int(fields.size())) {
            label = k == 4 + int(fields.size()) ? "reminder unpaid" : "reminder unaudited";
            o = views.Reminder(k == 4 + int(fields.size()) ? 1 : 2);
        } else {
            label = "last page";
            views.ChoosePeriod(true, "所有订单");
            o = views.Last();
        }
        benchmark::DoNotOptimize(o);
    }
    state.SetLabel(label + " (" + std::to_string(views.view().count) + ")");
}
BENCHMARK(BM_ViewChange)->DenseRange(0, 20)->Unit(benchmark::kMillisecond);

// A period chosen in the window: the views' step and the grid filled.
void BM_ViewChangeToTheGrid(benchmark::State& state) {
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    ui::Window host;
    host.Create("host", ui::WS_POPUP, {0, 0, 877, 599}, nullptr);
    orders::Settings s;
    s.programDir = Store().str() + "/";
    CAllIndentDlg list(&host, host.GetSafeHwnd(), s);
    list.CreateModeless();
    list.ShowWindow(ui::SW_SHOW);
    int k = 0;
    for (auto _ : state) {
        list.PeriodList().SetCurSel(k++ % 4);
        list.SendMessage(ui::WM_COMMAND, ui::MakeWParam(34730, ui::CBN_SELCHANGE), 0);
    }
}
BENCHMARK(BM_ViewChangeToTheGrid)->Unit(benchmark::kMillisecond);

// The host opens the ledger: the download of 20 of today's orders, then the
// list shown.
void BM_ShowWithTwentyOrders(benchmark::State& state) {
    ui::InitUi();
    sim::FrontEndServer fe;
    sim::serveOrderBook(fe, {20, 5, -1});
    PlugHost host(SUITE_BIN_DIR "/orderledger.so");
    clientdb::fixture::MakeDeliveredDb(host.programDir() / "client.db");
    if (!host.Load("orderledger.so")) {
        state.SkipWithError("no orderledger.so");
        return;
    }
    host.Configure(5);
    host.context().m_strUrl = host.context().m_strDownUrl = fe.url();
    host.context().m_strMerchNo = "898100000000001";
    auto show = host.module().Get<PfnShowLedger>("ShowOrderLedgerForm");
    auto hide = host.module().Get<PfnShowOrHideWindow>("ShowOrHideWindow");
    for (auto _ : state) {
        show(host.hostWindow(), &host.context(), &host.payWays(), 2, 159, 871, 409);
        state.PauseTiming();
        hide(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowWithTwentyOrders)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
