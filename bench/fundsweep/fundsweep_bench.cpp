#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/public_data.h"
#include "delivered_db.h"
#include "fundsweep/collection.h"
#include "fundsweep/transport.h"
#include "maindlg.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/top_level.h"
#include "remitdesk/params.h"
#include "remitdesk_state.h"
#include "sim/frontend_server.h"
#include "sim/fund_ledger.h"
#include "sim/stub_txncore.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// A program folder with the stub core, the delivered store, pauses of 0 and
// the front end with the fund ledger.
struct Folder {
    testkit::TempDir dir{"fund-bench"};
    sim::FrontEndServer fe;
    sim::FundLedger ledger{fe};
    HostContext ctx;
    Folder() {
        clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
        std::filesystem::create_directories(dir.path() / "log");
        std::ofstream(dir.path() / "config.xml")
            << "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSettleMs>0</PayoutSettleMs>"
               "<PayoutShownMs>0</PayoutShownMs><PayoutCloseMs>0</PayoutCloseMs></Info>";
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strUrl = fe.url();
        ctx.m_strMerchNo = "898440153990001";
        ctx.m_strUserId = "cashier";
        g_pubdata = &ctx;
        ui::InitUi();
        ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
        Remit() = RemitState{};
        Remit().ctx = &ctx;
        fund::InstallTransport(ctx.m_strAppDir);
        remit::SetParam("YHKFK", "1");
        remit::SetParam("LIMITIP", "1");
    }
    ~Folder() {
        WaitForBackgroundRequests();
        g_pubdata = nullptr;
    }
};

// The host panel with the fund window shown in it and its account loaded.
struct Shown {
    ui::Window panel;
    std::unique_ptr<CFundsweepmaindlg> main;
    Shown() {
        panel.Create("panel", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 795, 600}, nullptr);
        Remit().hostMain = panel.GetSafeHwnd();
        main = std::make_unique<CFundsweepmaindlg>(&panel);
        main->CreateModeless();
        main->ShowWindow(ui::SW_SHOW);
        main->MoveWindow(0, 0, 795, 600, true);
        main->ResetPages();
        ui::PumpMessagesUntil([&] { return main->initState() == 2; }, 20s);
        ui::PumpMessages();
        main->Entry()->JoinSummaries();  // today's totals, behind the overlay
        ui::PumpMessages();
    }
    ~Shown() { main->JoinStartUp(); }
};

// Runs `step` on the UI thread as often as it can from a helper thread, also
// inside the modal dialogs of a collection.
struct OnUiLoop {
    std::atomic<bool> stop{false}, ended{false};
    std::thread thread;
    explicit OnUiLoop(std::function<void()> step)
        : thread([this, step] {
              while (!stop) {
                  ui::RunOnUiThreadAndWait(step);
                  std::this_thread::sleep_for(50us);
              }
              ended = true;
          }) {}
    ~OnUiLoop() {
        stop = true;
        while (!ended) ui::PumpMessagesFor(1ms);
        thread.join();
    }
};

// The fee exchange alone: the 7015 body the entry page sends, posted as it is.
void BM_Raw7015RoundTrip(benchmark::State& state) {
    Folder f;
    fund::MerchantAccountInfo account;
    std::string error;
    fund::LoadMerchantAccount(account, error);
    fund::FeeQuote quote;
    fund::RequestFee7015({"100", "资金归集", "", "", false}, account, quote, error);
    const std::string body = f.fe.requests().back().body;
    for (auto _ : state) {
        std::string reply;
        char text[kHttpErrorTextSize] = {};
        if (fund::HttpPostJsonGlobal(f.fe.url(), body, reply, text) != 0) state.SkipWithError(text);
    }
}
BENCHMARK(BM_Raw7015RoundTrip)->Unit(benchmark::kMillisecond);

// "下一步" pressed until the pay-info pop-up shows (form read, checks, 7015,
// overlay on and off, the pop-up made), then the pop-up is closed.
void BM_NextToPopup(benchmark::State& state) {
    Folder f;
    Shown s;
    CFundsweepskfkdlg& entry = *s.main->Entry();
    CFundsweepskfkdlg1& pop = *s.main->Popup();
    for (auto _ : state) {
        entry.AmountEdit().SetWindowText("100");
        Clock::time_point seen{};
        const auto start = Clock::now();
        entry.OnNext();
        {
            OnUiLoop answer([&] {
                if (seen == Clock::time_point{} && pop.GetSafeHwnd() && pop.IsWindowVisible()) {
                    seen = Clock::now();
                    pop.PostMessage(ui::WM_COMMAND, CFundsweepskfkdlg1::kBack);
                }
            });
            ui::PumpMessagesUntil([&] { return !entry.collecting(); }, 10s);
        }
        if (seen == Clock::time_point{}) state.SkipWithError("no pop-up");
        state.SetIterationTime(std::chrono::duration<double>(seen - start).count());
    }
}
BENCHMARK(BM_NextToPopup)->Unit(benchmark::kMillisecond)->UseManualTime();

// A whole 10.00 collection: fee, pop-up confirmed, order, card dialog paid
// through the stand-in core, the orders row, the result page and its detail
// query. The dialog's pauses are 0; the answering loop adds up to 50 µs per step.
void BM_CollectionOwnWork(benchmark::State& state) {
    Folder f;
    sim::StubTxnCore stub(f.dir.path());
    stub.Script("do_brisko_sale", 1);
    Shown s;
    CFundsweepskfkdlg& entry = *s.main->Entry();
    CFundsweepskfkdlg1& pop = *s.main->Popup();
    const ui::Hwnd panel = s.panel.GetSafeHwnd();
    for (auto _ : state) {
        entry.AmountEdit().SetWindowText("10.00");
        bool confirmed = false, paid = false;
        Clock::time_point confirmedAt{}, paidAt{};
        const auto start = Clock::now();
        entry.OnNext();
        {
            OnUiLoop answer([&] {
                if (!confirmed && pop.GetSafeHwnd() && pop.IsWindowVisible()) {
                    confirmed = true;
                    confirmedAt = Clock::now();
                    pop.PostMessage(ui::WM_COMMAND, CFundsweepskfkdlg1::kOk);
                }
                const ui::Hwnd d = ui::GetLastActivePopup(panel);
                if (!paid && d != panel && d != pop.GetSafeHwnd()) {
                    paid = true;
                    paidAt = Clock::now();
                    ui::PostMessage(d, ui::WM_COMMAND, 8116);
                }
            });
            ui::PumpMessagesUntil([&] { return !entry.collecting(); }, 10s);
        }
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
        state.counters["to_popup_ms"] = ms(confirmedAt - start);
        state.counters["to_card_ms"] = ms(paidAt - confirmedAt);
        state.counters["card_to_end_ms"] = ms(end - paidAt);
        if (s.main->Result()->cardNo().empty()) state.SkipWithError("not collected");
        s.main->Result()->OnBack();
    }
}
BENCHMARK(BM_CollectionOwnWork)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

// The first ShowForm: the window made, its pages built, moved and reset.
void BM_ShowFormFirst(benchmark::State& state) {
    Folder f;
    ui::Window panel;
    panel.Create("panel", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 795, 600}, nullptr);
    for (auto _ : state) {
        auto main = std::make_unique<CFundsweepmaindlg>(&panel);
        main->CreateModeless();
        main->ShowWindow(ui::SW_SHOW);
        main->MoveWindow(0, 0, 795, 600, true);
        main->ResetPages();
        ui::PumpMessages();
        state.PauseTiming();
        main->JoinStartUp();
        main.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowFormFirst)->Unit(benchmark::kMillisecond)->Iterations(10);

// A later ShowForm: shown, moved and reset again.
void BM_ShowFormLater(benchmark::State& state) {
    Folder f;
    Shown s;
    for (auto _ : state) {
        s.main->ShowWindow(ui::SW_SHOW);
        s.main->MoveWindow(0, 0, 795, 600, true);
        s.main->ResetPages();
        ui::PumpMessages();
    }
}
BENCHMARK(BM_ShowFormLater)->Unit(benchmark::kMillisecond);

}  // namespace
