#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "base/public_data.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "entry_page.h"
#include "filled_payout.h"
#include "maindlg.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "remitdesk/books.h"
#include "remitdesk/card_rules.h"
#include "remitdesk/local_data.h"
#include "remitdesk/params.h"
#include "remitdesk/single_payout.h"
#include "remitdesk_state.h"
#include "showprint_dlg.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"
#include "sim/stub_txncore.h"
#include "testkit/temp_dir.h"

// One single payout as the cashier makes it (提交: 7000 and 7006; 确定: 7003
// with the local row, 7009, the card dialog's sale through the stand-in core,
// the row marked paid) against its four exchanges and the stand-in's sale
// called directly.
namespace {

namespace ui = platform::ui;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The UI thread's wait as an event loop has it: woken at once by work for it
// (PumpMessagesUntil pauses a millisecond between its rounds). False on a
// time-out.
bool PumpWhile(const std::function<bool()>& busy) {
    const auto end = Clock::now() + 10s;
    while (busy()) {
        if (Clock::now() >= end) return false;
        ui::PumpMessages();
        std::this_thread::sleep_for(20us);
    }
    return true;
}

constexpr const char* kOrderAmount = "000000010050";

// The front end's answers for the road, each order with a number of its own.
void ScriptRoad(sim::FrontEndServer& fe) {
    auto ok = [](const Json::Value& m, const std::string& code) { return sim::echoReply(m, code, "交易成功"); };
    fe.script("7000", sim::ReplyWith{[ok](const sim::RecordedRequest&, const Json::Value& m) { return ok(m, "7000_00"); }});
    fe.script("7006", sim::ReplyWith{[ok](const sim::RecordedRequest&, const Json::Value& m) {
                  Json::Value v = ok(m, "7006_00");
                  v["Rate"] = "2.00";
                  v["TradeAmount"] = "100.50";
                  return v;
              }});
    fe.script("7003", sim::ReplyWith{[ok](const sim::RecordedRequest&, const Json::Value& m) {
                  static std::atomic<long> next{1};
                  Json::Value v = ok(m, "7003_00");
                  v["OrderNo"] = "K20261227" + std::to_string(100000000000L + next++);
                  return v;
              }});
    fe.script("7009", sim::ReplyWith{[ok](const sim::RecordedRequest&, const Json::Value& m) {
                  Json::Value v = ok(m, "7009_00");
                  v["PrintData"] = "898440153990001|K1|10050|";
                  return v;
              }});
}

// A program folder with the store, the parameters, the stand-in core and
// pauses of 0, its region lists, and the payout window over a panel.
struct Road {
    testkit::TempDir dir{"remit-road"};
    sim::FrontEndServer fe;
    HostContext ctx;
    platform::Event terminal{platform::Event::Reset::Manual, true};
    std::unique_ptr<sim::StubTxnCore> stub;
    ui::Window panel;
    std::unique_ptr<CRemitdeskmaindlg> main;

    Road() {
        clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
        clientdb::fixture::MakeParamStore(dir.path() / "brisko.sqlite", {{"ApFte_2_8", "Z1"}});
        std::ofstream(dir.path() / "config.xml")
            << "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSettleMs>0</PayoutSettleMs>"
               "<PayoutShownMs>0</PayoutShownMs><PayoutCloseMs>0</PayoutCloseMs>"
               "<PayoutListPauseMs>0</PayoutListPauseMs><PayoutSyncPausePercent>0</PayoutSyncPausePercent></Info>";
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strUrl = fe.url();
        ctx.m_strMerchNo = "898440153990001";
        ctx.m_strUserId = "cashier";
        g_pubdata = &ctx;
        ScriptRoad(fe);
        stub = std::make_unique<sim::StubTxnCore>(dir.path());
        stub->Script("POSP_Sale", 1);
        ui::InitUi();
        Remit() = RemitState{};
        Remit().ctx = &ctx;
        Remit().terminal = &terminal;
        CClientDb store;
        store.Open(remit::ClientDbPath(ctx.m_strAppDir));
        store.InsertProvince("44", "广东省");
        store.InsertCity({"44", "5820", "珠海市"});
        store.InsertHeadBank("102", "中国工商银行");
        store.InsertBankInfo({"44", "5820", "102", "102585000011", "工商银行珠海分行"});
        remit::FillRegionLists(store);
    }
    ~Road() {
        main.reset();
        WaitForBackgroundRequests();
        g_pubdata = nullptr;
    }
    bool Open() {
        panel.Create("panel", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 795, 600}, nullptr);
        main = std::make_unique<CRemitdeskmaindlg>(&panel);
        if (!main->CreateModeless()) return false;
        main->ShowWindow(ui::SW_SHOW);
        main->ShowFormAt(0, 0, 795, 600);
        if (!ui::PumpMessagesUntil([&] { return main->preloadDone(); }, 20s)) return false;
        ui::PumpMessages();
        remit::SetParam("YHKFK", "1");
        remit::SetParam("LIMITIP", "1");
        return true;
    }
};

void BM_PayoutRoadThroughThePages(benchmark::State& state) {
    Road road;
    if (!road.Open()) return state.SkipWithError("the window did not open");
    auto& entry = *static_cast<CRemitdeskfkzddlg*>(road.main->Page(CRemitdeskPage::Entry));
    auto& bill = *static_cast<CRemitdeskfkzddlg1*>(road.main->Page(CRemitdeskPage::Confirm));
    using E = CRemitdeskfkzddlg;
    auto choose = [&](int id, const char* key) {
        entry.Combo(id).SelectByKey(key);
        entry.SendMessage(ui::WM_COMMAND, (ui::CBN_SELCHANGE << 16) | unsigned(id), 0);
    };
    const remit::PayoutForm f = FilledPayoutForm();
    // Where the time goes: 提交 (to the bill shown), 确定 up to the card
    // dialog (7003, the unpaid row, 7009), the card dialog, and what follows
    // it (the row marked paid, the form cleared).
    double submitMs = 0, orderMs = 0, cardMs = 0, afterMs = 0;
    Clock::time_point cardStart, cardEnd;
    bill.runCard = [&](CShowprintdlg& d) {
        cardStart = Clock::now();
        d.m_bAutoStart = true;
        d.SetAutoClose(true);
        d.DoModal();
        cardEnd = Clock::now();
        return d.m_bPaid;
    };
    for (auto _ : state) {
        // The form as the cashier types it (the payment clears it).
        state.PauseTiming();
        // As the raw side does: the simulator's unscripted replies copy every
        // recorded request, which would grow with the run.
        road.fe.clearRequests();
        road.main->Tabs().SelectTab(1, 0, 0);
        entry.ShowWindow(ui::SW_SHOW);
        entry.Edit(E::kName).SetWindowText(f.payeeName);
        entry.Edit(E::kAccount).SetWindowText(f.account);
        choose(E::kBank, "102");
        choose(E::kProvince, "44");
        choose(E::kCity, "5820");
        entry.Edit(E::kAmount).SetWindowText(f.amount);
        entry.Combo(E::kPurpose).SetWindowText(f.purpose);
        entry.SetPayer(f.payer);
        state.ResumeTiming();

        const Clock::time_point start = Clock::now();
        entry.SendMessage(ui::WM_COMMAND, E::kSubmit, 0);
        const Clock::time_point submitted = Clock::now();
        bill.OnConfirm();
        if (!PumpWhile([&] { return bill.busy(); }) || bill.state() != 2) return state.SkipWithError("not paid");
        submitMs += Ms(submitted - start);
        orderMs += Ms(cardStart - submitted);
        cardMs += Ms(cardEnd - cardStart);
        afterMs += Ms(Clock::now() - cardEnd);
    }
    const double n = double(state.iterations());
    state.counters["submit_ms"] = submitMs / n;
    state.counters["order_ms"] = orderMs / n;
    state.counters["card_dialog_ms"] = cardMs / n;
    state.counters["after_card_ms"] = afterMs / n;
}
BENCHMARK(BM_PayoutRoadThroughThePages)->Unit(benchmark::kMillisecond);

void BM_PayoutRoadRawExchangesAndSale(benchmark::State& state) {
    Road road;
    remit::SetParam("LIMITIP", "1");
    platform::Module core;
    (void)core.Load(road.dir.path() / "txncore.so");
    using Sale = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                         const char*, const char*, const char*, const char*, char*, int);
    auto sale = core.FindAs<Sale>("POSP_Sale");
    const remit::PayoutForm f = FilledPayoutForm();
    for (auto _ : state) {
        if (!remit::CheckAccountBank(f.account, f.bankKindText)) return state.SkipWithError("7000 refused");
        const remit::QuoteResult q = remit::QuotePayout(f, "", 0);
        if (!q.quote) return state.SkipWithError("7006 refused");
        const remit::OrderResult order = remit::CreateOrder(f, *q.quote, "cashier", road.ctx.m_strMerchNo);
        if (order.code != 0) return state.SkipWithError("7003 refused");
        if (!remit::ConfirmOrder(order.orderNo, f, *q.quote).ok) return state.SkipWithError("7009 refused");
        const OrderInfoBlock block = remit::MakeOrderBlock(order.orderNo, kOrderAmount);
        const std::string json = remit::OrderJson(order.orderNo, "", "cashier", kOrderAmount);
        char reply[257] = {};
        if (!sale || sale("cashier", road.ctx.m_strUrl.c_str(), "", road.ctx.m_strMerchNo.c_str(), "", "B2&2",
                          kOrderAmount, "156", reinterpret_cast<const char*>(&block), json.c_str(), reply, 0) != 1)
            return state.SkipWithError("stub sale failed");
        road.fe.clearRequests();
    }
}
BENCHMARK(BM_PayoutRoadRawExchangesAndSale)->Unit(benchmark::kMillisecond);

}  // namespace
