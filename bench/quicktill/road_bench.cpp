#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "base/order_row_text.h"
#include "base/public_data.h"
#include "delivered_db.h"
#include "platform/event.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/top_level.h"
#include "quicktill/bankpay_dlg.h"
#include "quicktill/till_dlg.h"
#include "quicktill/till_state.h"
#include "sim/frontend_server.h"
#include "sim/stub_txncore.h"
#include "till_folder.h"

namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;

namespace {

// The stand-in core's hold is in the environment before main, so that the
// benchmark below only changes its value: a name added while the network
// threads read the environment can move it under them.
const bool kHoldNamed = (setenv("SIM_STUB_TXNCORE_HOLD_MS", "0", 0), true);

// The window with 10 rows on a folder with the stand-in core and the
// simulated front end; the host record lives for the process.
struct RoadDesk {
    TillFolder folder;
    sim::FrontEndServer fe;
    sim::StubTxnCore core{folder.dir.path()};
    platform::Module module;
    platform::Event event{platform::Event::Reset::Auto, true};
    HostContext* host;
    std::unique_ptr<CFastCounterTillUIDlg> dlg;
    RoadDesk() {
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
        Till().merchant = 1;
        Till().paymentLibrary = module.handle();
        Till().terminalEvent = &event;
        core.Script("do_brisko_sale", 1, "6222020000000001");
        core.Script("POSP_Sale", 1, "");
        dlg = std::make_unique<CFastCounterTillUIDlg>(nullptr);
        dlg->CreateModeless();
        for (int i = 0; i < 10; ++i) {
            dlg->GetDlgItem(1140)->SetWindowText("12.34");
            dlg->OnContinue();
        }
        ui::PumpMessages();
    }
    ~RoadDesk() {
        dlg->DestroyWindow();
        (void)fe.waitForTransType("7018", std::chrono::seconds(2));
        ResetTill();
    }
};

// A hot key's road to its dialog shown: the checks, the order with its
// scratch rows, the dialog's creation; the dialog is then closed.
void HotKeyToDialog(benchmark::State& state, int key) {
    RoadDesk desk;
    for (auto _ : state) {
        Clock::time_point start{}, shown{};
        const ui::Hwnd till = desk.dlg->GetSafeHwnd();
        std::function<void()> watch = [&] {
            const ui::Hwnd top = ui::GetLastActivePopup(till);
            if (top && top != till) {
                shown = Clock::now();
                ui::PostMessage(top, ui::WM_COMMAND, 2);
            } else {
                ui::RunOnUiThread(watch);
            }
        };
        ui::RunOnUiThread(watch);
        start = Clock::now();
        desk.dlg->OnHotKey(key);
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
}
void BM_HotKeyToCashDialogShown(benchmark::State& state) { HotKeyToDialog(state, 7); }
BENCHMARK(BM_HotKeyToCashDialogShown)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_HotKeyToBankCardDialogShown(benchmark::State& state) { HotKeyToDialog(state, 6); }
BENCHMARK(BM_HotKeyToBankCardDialogShown)->Unit(benchmark::kMillisecond)->UseManualTime();

// The bank-card dialog open; the press runs with the settling pauses at 0.
std::unique_ptr<CQuickTillBankpayDlg> OpenBankDialog(RoadDesk& desk) {
    desk.dlg->BuildOrder();
    auto bank = std::make_unique<CQuickTillBankpayDlg>(nullptr);
    bank->SetAmountText(desk.dlg->totalText());
    bank->SetOrderInsertHead(WriteOrderRowText(desk.dlg->order()->head));
    bank->SetOrderRequest(desk.dlg->order()->orderJson);
    bank->SetOrderInfo(desk.dlg->order()->block);
    bank->SetPospJson(desk.dlg->order()->pospJson);
    bank->m_settleMs = 0;
    bank->CreateModeless();
    ui::PumpMessages();
    return bank;
}

// The pay press to the paid state shown: the 1001 order, the stand-in sale
// answering at once, the rows, the paid drawing.
void BM_BankCardPressToPaidShown(benchmark::State& state) {
    RoadDesk desk;
    for (auto _ : state) {
        auto bank = OpenBankDialog(desk);
        const auto start = Clock::now();
        bank->SendMessage(ui::WM_COMMAND, CQuickTillBankpayDlg::kPay, 0);
        ui::PumpMessagesUntil([&] { return !bank->busy(); }, std::chrono::seconds(30));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!bank->m_bPaid) state.SkipWithError("not paid");
        bank->DestroyWindow();
    }
}
BENCHMARK(BM_BankCardPressToPaidShown)->Unit(benchmark::kMillisecond)->UseManualTime();

// The processor time while the pass-through sale holds the terminal one
// second: the dialog waits for its worker's message, with no timer.
void BM_CpuWhileTheBankCardSaleRuns(benchmark::State& state) {
    RoadDesk desk;
    (void)clientdb::fixture::MakeParamStore(desk.folder.dir.path() / "brisko.sqlite", {{"ApFte_2_8", "Z1"}});
    desk.core.Script("OfflineCreateOrder", 0, "Z2026122700001");
    setenv("SIM_STUB_TXNCORE_HOLD_MS", "1000", 1);
    double cpuMs = 0;
    for (auto _ : state) {
        auto bank = OpenBankDialog(desk);
        const std::clock_t before = std::clock();
        bank->SendMessage(ui::WM_COMMAND, CQuickTillBankpayDlg::kPay, 0);
        ui::PumpMessagesUntil([&] { return !bank->busy(); }, std::chrono::seconds(30));
        cpuMs += 1000.0 * double(std::clock() - before) / CLOCKS_PER_SEC;
        bank->DestroyWindow();
    }
    setenv("SIM_STUB_TXNCORE_HOLD_MS", "0", 1);
    state.counters["cpu_ms_per_sale"] = cpuMs / double(state.iterations());
}
BENCHMARK(BM_CpuWhileTheBankCardSaleRuns)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
