// The counter cashier's roads: the pay key to the (stand-in) payment form and
// back, the stock of a paid 500-line cart, and the goods download of 5,000
// and 50,000 goods with its memory, progress reports and store-lock hold.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "base/host_context.h"
#include "clientdb/client_db.h"
#include "countertill/counter_dlg.h"
#include "countertill/order_road.h"
#include "countertill/till_state.h"
#include "counter_goods.h"
#include "delivered_db.h"
#include "goods/goods_download.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "sim/stub_checkoutslip.h"
#include "sim_process.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;

namespace {

SearchGoodsRecord Record(const std::string& id, const std::string& stock) {
    SearchGoodsRecord r;
    r.text[kSgId] = "1";
    r.text[kSgGoodsId] = id;
    r.text[kSgGoodsName] = "商品" + id;
    r.text[kSgStoreNum] = stock;
    r.text[kSgMarketPrice] = "1.00";
    return r;
}

// Pressing pay on a two-line cart: the order built and stored, checkoutslip.so
// loaded, fed, shown and freed (not paid, so the cart stays for the next press).
void BM_PayKeyToFormShownAndBack(benchmark::State& state) {
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    CounterFolder folder;
    folder.ctx.m_strMerIsMerchFee = "1";
    folder.ctx.m_bPayWay[0] = 1;
    sim::StubCheckoutSlip slip(folder.dir.path());
    slip.ScriptResult(0);
    g_pubdata = &folder.ctx;
    Counter().hostContext = &folder.ctx;
    CCounterTillUIDlg dlg(nullptr);
    dlg.CreateModeless();
    ui::PumpMessages();
    dlg.cart().AddGoods(Record("A003", "10"));
    dlg.cart().AddGoods(Record("B/7", "10"));
    for (auto _ : state) {
        dlg.OnPay();
        slip.ClearCalls();
    }
    dlg.DestroyWindow();
    g_pubdata = nullptr;
}
BENCHMARK(BM_PayKeyToFormShownAndBack)->Unit(benchmark::kMillisecond)->UseRealTime();

// A paid cart of 500 lines: every line's stock lowered in one transaction.
void BM_StockOfAPaidCart(benchmark::State& state) {
    const int lines = int(state.range(0));
    CounterFolder folder(lines);
    CartGrid cart;
    for (int i = 0; i < lines; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "G%06d", i);
        if (!cart.AddGoods(Record(id, "100000"))) {
            state.SkipWithError("cart refused a line");
            return;
        }
    }
    for (auto _ : state)
        if (!LowerCartStock(folder.ctx.m_strAppDir, cart).empty()) state.SkipWithError("store refused");
}
BENCHMARK(BM_StockOfAPaidCart)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

// The counter's download of a whole catalogue from the simulator in its own
// process: wall time, goods a second, the resident peak's growth, how many
// progress reports the dialog would get, and the longest another writer of
// client.db waits for the store's lock meanwhile.
void BM_CounterGoodsDownload(benchmark::State& state) {
    const long goods = state.range(0);
    SimProcess fe(goods);
    if (!fe.ok()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    long growth = 0, reports = 0;
    double longestWait = 0, seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        testkit::TempDir dir{"counter-goods-bench"};
        clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
        GoodsDownloadSettings s;
        s.url = s.downUrl = fe.url();
        s.programDir = dir.str() + "/";
        std::atomic<int> run{kDownloadRunning};
        std::atomic<bool> done{false};
        std::atomic<long long> waitedUs{0};
        // Another writer: takes and gives back the store lock every millisecond.
        std::thread probe([&] {
            clientdb::CClientDb other;
            while (!done) {
                const auto t0 = Clock::now();
                if (other.Lock()) other.Unlock();
                const long long us =
                    std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
                if (us > waitedUs) waitedUs = us;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const long before = CurrentKb();
        ResetPeak();
        reports = 0;
        const auto t0 = Clock::now();
        state.ResumeTiming();
        const DownloadResult r =
            GoodsDownload(s, true, CounterGoodsRules()).Run(run, [&](int) { ++reports; });
        state.PauseTiming();
        seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        growth = PeakKb() - before;
        done = true;
        probe.join();
        longestWait = double(waitedUs) / 1000.0;
        if (r.end != DownloadEnd::Finished) state.SkipWithError(r.boxText.c_str());
        state.ResumeTiming();
    }
    state.counters["goods"] = double(goods);
    state.counters["goods_per_s"] = seconds > 0 ? double(goods) / seconds : 0;
    state.counters["peak_growth_kB"] = double(growth);
    state.counters["progress_reports"] = double(reports);
    state.counters["buginfo_longest_wait_ms"] = longestWait;
}
BENCHMARK(BM_CounterGoodsDownload)->Arg(5000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
