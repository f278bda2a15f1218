#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "clientdb/client_db.h"
#include "countertill/counter_dlg.h"
#include "countertill/goods_search.h"
#include "countertill/till_state.h"
#include "counter_goods.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"

namespace ui = platform::ui;

namespace {

constexpr int kGoods = 100000;

// The window open (modeless) on a folder of 100,000 goods, made once.
struct OpenCounter {
    CounterFolder folder{kGoods};
    CCounterTillUIDlg dlg{nullptr};
    OpenCounter() {
        ui::InitUi();
        ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
        g_pubdata = &folder.ctx;
        Counter().hostContext = &folder.ctx;
        dlg.CreateModeless();
        ui::PumpMessages();
    }
    ~OpenCounter() { dlg.DestroyWindow(); }
    void Type(const std::string& text) {
        dlg.searchBox().SetWindowText(text);
        dlg.searchBox().OnSearchTextChanged();
    }
};

OpenCounter& Window() {
    static auto* open = new OpenCounter;  // kept for the process: one folder for every benchmark
    return *open;
}

// One keystroke: the store opened, searched and closed, the entries rebuilt
// and the box drawn. Arg 0: no goods match (the whole table is read); 1: a
// goods number's head (ten found at once).
void BM_KeystrokeToEntriesShown(benchmark::State& state) {
    OpenCounter& w = Window();
    const std::string text = state.range(0) == 0 ? "zzzz" : "G0123";
    const ui::Hwnd box = w.dlg.searchBox().GetSafeHwnd();
    w.Type(text);  // warm
    for (auto _ : state) {
        w.Type(text);
        benchmark::DoNotOptimize(ui::testing::Render(box));
    }
    w.dlg.searchBox().ShowDropDown(false);
}
BENCHMARK(BM_KeystrokeToEntriesShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A scanner's 13 digits, each searched as it comes, then Enter: the line in
// the cart and the grid drawn.
void BM_ScannedCodeAndEnterToLineDrawn(benchmark::State& state) {
    OpenCounter& w = Window();
    const std::string code = "G012345678901";
    const ui::Hwnd grid = w.dlg.grid().GetSafeHwnd();
    for (auto _ : state) {
        for (std::size_t n = 1; n < code.size(); ++n) w.Type(code.substr(0, n));
        w.Type("G012345");  // the goods number as the scanner ends it
        w.dlg.searchBox().ShowDropDown(false);
        w.dlg.AddGoods();
        benchmark::DoNotOptimize(ui::testing::Render(grid));
        state.PauseTiming();
        w.dlg.ClearCart();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScannedCodeAndEnterToLineDrawn)->Unit(benchmark::kMillisecond);

// "+" on a cart of 50 or 500 lines: the line, the total and the savings.
void BM_QuantityChangeRecomputed(benchmark::State& state) {
    CartGrid cart;
    for (int i = 0; i < state.range(0); ++i) {
        SearchGoodsRecord r;
        r.text[kSgGoodsId] = "G" + std::to_string(i);
        r.text[kSgStoreNum] = "100000000";
        r.text[kSgMarketPrice] = "19.99";
        (void)cart.AddGoods(r);
    }
    cart.SetCurrent(state.range(0) / 2);
    for (auto _ : state) {
        if (!cart.IncreaseQuantity()) state.SkipWithError("refused");
    }
}
BENCHMARK(BM_QuantityChangeRecomputed)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The store's part of a keystroke without a match: opened, queried and closed
// (Arg 1), or queried on a store kept open (Arg 0).
void BM_NoMatchQuery(benchmark::State& state) {
    OpenCounter& w = Window();
    clientdb::GoodsSearchPage page;
    clientdb::CClientDb kept;
    (void)kept.Open(w.folder.ctx.m_strAppDir + "client.db");
    for (auto _ : state) {
        if (state.range(0) == 1) benchmark::DoNotOptimize(SearchGoodsByText(w.folder.ctx.m_strAppDir, "zzzz", page));
        else benchmark::DoNotOptimize(kept.SearchGoods("zzzz", page));
    }
}
BENCHMARK(BM_NoMatchQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
