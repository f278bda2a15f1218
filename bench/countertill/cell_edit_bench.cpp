// A cart cell edited in place to the recomputed cart total, on carts of 50
// and 500 lines: the rules alone, and through the window's grid (the editor
// opened, its text committed, the cart shown again and the keys back).

#include <benchmark/benchmark.h>

#include <string>

#include "countertill/cart_edit.h"
#include "countertill/counter_dlg.h"
#include "countertill/till_state.h"
#include "counter_goods.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/msgbox.h"

namespace ui = platform::ui;

namespace {

void Fill(CartGrid& cart, int lines) {
    for (int i = 0; i < lines; ++i) {
        SearchGoodsRecord r;
        r.text[kSgId] = "1";
        r.text[kSgGoodsId] = "G" + std::to_string(i);
        r.text[kSgStoreNum] = "100000000";
        r.text[kSgMarketPrice] = "19.99";
        (void)cart.AddGoods(r);
    }
}

// Quantity 2 and 3 in turn on the middle line.
void BM_CellEditRules(benchmark::State& state) {
    CartGrid cart;
    Fill(cart, int(state.range(0)));
    const int row = int(state.range(0) / 2);
    CartEditState edit;
    int n = 0;
    for (auto _ : state) {
        const std::string text = (++n % 2) ? "2" : "3";
        (void)CartCellEditable(cart, row, kEditQuantityColumn, edit);
        unsigned key = unsigned(text[0]);
        CartEditKey(cart, row, kEditQuantityColumn, key, edit);
        CartAfterEdit(cart, row, kEditQuantityColumn, text, edit, {});
        benchmark::DoNotOptimize(cart.totalText);
    }
}
BENCHMARK(BM_CellEditRules)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_CellEditThroughTheWindow(benchmark::State& state) {
    CounterFolder folder;
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    g_pubdata = &folder.ctx;
    Counter().hostContext = &folder.ctx;
    CCounterTillUIDlg dlg(nullptr);
    dlg.CreateModeless();
    ui::PumpMessages();
    Fill(dlg.cart(), int(state.range(0)));
    dlg.SendMessage(WM_COLUMNS_CHOSEN, 0, 0);  // shows the cart
    auto& grid = const_cast<CCartGridView&>(dlg.grid());
    const int row = int(state.range(0) / 2);
    int n = 0;
    for (auto _ : state) {
        if (!grid.StartEdit(row, kEditQuantityColumn)) {
            state.SkipWithError("the cell did not open");
            break;
        }
        grid.Editor()->SetWindowText((++n % 2) ? "2" : "3");
        grid.CommitEdit();
        benchmark::DoNotOptimize(dlg.cart().totalText);
    }
    dlg.DestroyWindow();
}
BENCHMARK(BM_CellEditThroughTheWindow)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
