#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "base/public_data.h"
#include "bench/floor_store.h"
#include "bench/pair.h"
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

// The UI thread's wait as an event loop has it: it sleeps until work for it
// comes and is woken at once by it (a poll with short sleeps overslept each
// hand-over by the timer's slack). False on a time-out.
bool PumpWhile(const std::function<bool()>& busy) {
    return ui::PumpMessagesUntil([&] { return !busy(); }, 10s);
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

// The road through the pages: the form filled as the cashier types it
// (untimed), then 提交 and 确定 up to the page's paid state painted, with where the
// time goes: 提交 (to the bill shown), 确定 up to the card dialog (7003, the
// unpaid row, 7009), the card dialog, and what follows it (the form cleared;
// the paid mark runs on the page's worker, waited for untimed by Settle).
struct PagesSide {
    Road& road;
    CRemitdeskfkzddlg& entry;
    CRemitdeskfkzddlg1& bill;
    const remit::PayoutForm form = FilledPayoutForm();
    Clock::time_point cardStart, cardEnd;
    std::vector<double> submitMs, orderMs, cardMs, afterMs;

    explicit PagesSide(Road& r)
        : road(r),
          entry(*static_cast<CRemitdeskfkzddlg*>(r.main->Page(CRemitdeskPage::Entry))),
          bill(*static_cast<CRemitdeskfkzddlg1*>(r.main->Page(CRemitdeskPage::Confirm))) {
        bill.runCard = [this](CShowprintdlg& d) {
            cardStart = Clock::now();
            d.m_bAutoStart = true;
            d.SetAutoClose(true);
            d.DoModal();
            cardEnd = Clock::now();
            return d.m_bPaid;
        };
    }
    void Fill() {
        using E = CRemitdeskfkzddlg;
        auto choose = [&](int id, const char* key) {
            entry.Combo(id).SelectByKey(key);
            entry.SendMessage(ui::WM_COMMAND, (ui::CBN_SELCHANGE << 16) | unsigned(id), 0);
        };
        road.main->Tabs().SelectTab(1, 0, 0);
        entry.ShowWindow(ui::SW_SHOW);
        entry.Edit(E::kName).SetWindowText(form.payeeName);
        entry.Edit(E::kAccount).SetWindowText(form.account);
        choose(E::kBank, "102");
        choose(E::kProvince, "44");
        choose(E::kCity, "5820");
        entry.Edit(E::kAmount).SetWindowText(form.amount);
        entry.Combo(E::kPurpose).SetWindowText(form.purpose);
        entry.SetPayer(form.payer);
    }
    bool Pay() {
        const Clock::time_point start = Clock::now();
        entry.SendMessage(ui::WM_COMMAND, CRemitdeskfkzddlg::kSubmit, 0);
        const Clock::time_point submitted = Clock::now();
        bill.OnConfirm();
        if (!PumpWhile([&] { return bill.busy(); }) || bill.state() != 2) return false;
        // The paints the paid state asked for are the road's too: the payout
        // is done for the cashier once the page shows it.
        ui::PumpMessages();
        submitMs.push_back(Ms(submitted - start));
        orderMs.push_back(Ms(cardStart - submitted));
        cardMs.push_back(Ms(cardEnd - cardStart));
        afterMs.push_back(Ms(Clock::now() - cardEnd));
        return true;
    }
    // The page's worker (the paid mark) done, so it meets no other side.
    bool Settle() { return PumpWhile([&] { return bill.WorkRunning(); }); }
    void SetStageCounters(benchmark::State& state) {
        state.counters["submit_ms"] = bench::Median(submitMs);
        state.counters["order_ms"] = bench::Median(orderMs);
        state.counters["card_dialog_ms"] = bench::Median(cardMs);
        state.counters["after_card_ms"] = bench::Median(afterMs);
    }
};

// The four exchanges and the stand-in's sale called directly; with a floor
// store, also the two durable writes the road must make: the unpaid row
// before the sale and the paid mark after it.
struct RawSide {
    Road& road;
    platform::Module core;
    using Sale = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                         const char*, const char*, const char*, const char*, char*, int);
    Sale sale = nullptr;
    const remit::PayoutForm form = FilledPayoutForm();

    explicit RawSide(Road& r) : road(r) {
        (void)core.Load(road.dir.path() / "txncore.so");
        sale = core.FindAs<Sale>("POSP_Sale");
    }
    bool Pay(bench::FloorStore* floor) {
        if (!remit::CheckAccountBank(form.account, form.bankKindText)) return false;
        const remit::QuoteResult q = remit::QuotePayout(form, "", 0);
        if (!q.quote) return false;
        const remit::OrderResult order = remit::CreateOrder(form, *q.quote, "cashier", road.ctx.m_strMerchNo);
        if (order.code != 0) return false;
        if (floor && !floor->StoreOrder(order.orderNo)) return false;
        if (!remit::ConfirmOrder(order.orderNo, form, *q.quote).ok) return false;
        const OrderInfoBlock block = remit::MakeOrderBlock(order.orderNo, kOrderAmount);
        const std::string json = remit::OrderJson(order.orderNo, "", "cashier", kOrderAmount);
        char reply[257] = {};
        if (!sale || sale("cashier", road.ctx.m_strUrl.c_str(), "", road.ctx.m_strMerchNo.c_str(), "", "B2&2",
                          kOrderAmount, "156", reinterpret_cast<const char*>(&block), json.c_str(), reply, 0) != 1)
            return false;
        return !floor || floor->MarkPaid(order.orderNo);
    }
};

void BM_PayoutRoadThroughThePages(benchmark::State& state) {
    Road road;
    if (!road.Open()) return state.SkipWithError("the window did not open");
    PagesSide pages(road);
    for (auto _ : state) {
        state.PauseTiming();
        // As the raw side does: the simulator's unscripted replies copy every
        // recorded request, which would grow with the run.
        road.fe.clearRequests();
        pages.Fill();
        state.ResumeTiming();
        if (!pages.Pay()) return state.SkipWithError("not paid");
    }
    pages.SetStageCounters(state);
}
BENCHMARK(BM_PayoutRoadThroughThePages)->Unit(benchmark::kMillisecond);

void BM_PayoutRoadRawExchangesAndSale(benchmark::State& state) {
    Road road;
    remit::SetParam("LIMITIP", "1");
    RawSide raw(road);
    for (auto _ : state) {
        if (!raw.Pay(nullptr)) return state.SkipWithError("a raw step failed");
        road.fe.clearRequests();
    }
}
BENCHMARK(BM_PayoutRoadRawExchangesAndSale)->Unit(benchmark::kMillisecond);

// The three in one loop, each iteration in a new order: the pages, the floor
// (the raw road with the two durable writes) and the raw road, the base. Also
// the pages' ratio to the floor: how far the pages are above the least a
// durable road can take.
void BM_PayoutRoadPagesFloorAndRaw(benchmark::State& state) {
    Road road;
    if (!road.Open()) return state.SkipWithError("the window did not open");
    PagesSide pages(road);
    RawSide raw(road);
    // One road through the pages, for the size of the row it stored.
    pages.Fill();
    if (!pages.Pay() || !pages.Settle()) return state.SkipWithError("not paid");
    int rowBytes = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open(remit::ClientDbPath(road.ctx.m_strAppDir).c_str(), &db) == SQLITE_OK) {
        const auto sizes = bench::RowSizes(db, "select * from orders where OrderType='K' and OrderNo=?;",
                                           pages.bill.orderNo());
        if (!sizes.empty()) rowBytes = sizes.front();
    }
    sqlite3_close(db);
    if (rowBytes == 0) return state.SkipWithError("the road stored no row");
    bench::FloorStore floor(road.dir.path(), {}, rowBytes);
    for (auto* v : {&pages.submitMs, &pages.orderMs, &pages.cardMs, &pages.afterMs}) v->clear();
    std::vector<double> overFloor;
    const auto t = bench::MeasureSides<3>(
        state, bench::ProcessCpuSeconds,
        [&](int side) {
            if (side == 0) pages.Fill();
        },
        [&](int side) { return side == 0 ? pages.Pay() : raw.Pay(side == 1 ? &floor : nullptr); },
        [&](int side) {
            if (side == 0) pages.Settle();
            road.fe.clearRequests();
        });
    for (std::size_t k = 0; k < t.wall[0].size(); ++k) overFloor.push_back(t.wall[0][k] / t.wall[1][k]);
    const bench::Quartiles q = bench::QuartilesOf(overFloor);
    state.counters["pages_over_floor"] = q.median;
    state.counters["pages_over_floor_q1"] = q.low;
    state.counters["pages_over_floor_q3"] = q.high;
    state.counters["order_row_bytes"] = rowBytes;
    pages.SetStageCounters(state);
    bench::SetSideCounters<3>(state, t, {"pages", "floor", "raw"});
}
BENCHMARK(BM_PayoutRoadPagesFloorAndRaw)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
