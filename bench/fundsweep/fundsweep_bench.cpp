#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include <time.h>

#include "base/background_requests.h"
#include "bench/pair.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/public_data.h"
#include "delivered_db.h"
#include "base/json_text.h"
#include "fundsweep/collection.h"
#include "fundsweep/queries.h"
#include "fundsweep/transport.h"
#include "maindlg.h"
#include "receipt.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/top_level.h"
#include "remitdesk/params.h"
#include "remitdesk_state.h"
#include "sim/frontend_server.h"
#include "sim/fund_ledger.h"
#include "sim/fund_queries.h"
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
    sim::FundQueries lists{fe};
    HostContext ctx;
    Folder() {
        lists.seed(40, sim::FundQueries::today());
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

// The UI thread's wait as an event loop has it: woken at once by work for it
// (PumpMessagesUntil pauses a millisecond between its rounds).
void PumpWhile(const std::function<bool()>& busy) {
    const auto end = Clock::now() + 10s;
    while (busy() && Clock::now() < end) {
        ui::PumpMessages();
        std::this_thread::sleep_for(20us);
    }
}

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

// Runs `step` on the UI thread at every turn of its event loop, also inside
// modal loops, until it returns false: each run posts the next from the UI
// thread itself, so no other thread's pause or wake lies between a window's
// showing and its being seen. Meanwhile the loop does not sleep.
class OnEveryTurn {
public:
    explicit OnEveryTurn(std::function<bool()> step) { Next(stop_, std::move(step)); }
    OnEveryTurn(const OnEveryTurn&) = delete;
    OnEveryTurn& operator=(const OnEveryTurn&) = delete;
    ~OnEveryTurn() {
        *stop_ = true;
        ui::PumpMessages();  // the last posted run sees the stop
    }

private:
    static void Next(std::shared_ptr<bool> stop, std::function<bool()> step) {
        ui::RunOnUiThread([stop, step] {
            if (!*stop && step()) Next(stop, step);
        });
    }
    std::shared_ptr<bool> stop_ = std::make_shared<bool>(false);
};

// How a bench sees the pop-up shown: from a helper thread that asks the UI
// thread about every 50 µs (its sleep and two wakes lie between the showing
// and the seeing), or at the UI loop's next turn.
enum class Watch { FromThread, EveryTurn };

// Runs `check` on the UI thread as `watch` says, while it lives and until it
// returns false.
class Watcher {
public:
    Watcher(Watch watch, std::function<bool()> check) {
        if (watch == Watch::FromThread)
            fromThread_.emplace([check] { (void)check(); });
        else
            everyTurn_.emplace(std::move(check));
    }

private:
    std::optional<OnUiLoop> fromThread_;
    std::optional<OnEveryTurn> everyTurn_;
};

// What lies between two presses of "下一步": the pop-up shown and closed,
// the amount typed and the page painted.
void BetweenPresses(CFundsweepskfkdlg& entry, CFundsweepskfkdlg1& pop) {
    (void)pop.CreateHidden();
    pop.PostMessage(ui::WM_COMMAND, CFundsweepskfkdlg1::kBack);
    (void)pop.DoModal();
    entry.AmountEdit().SetWindowText("100");
    ui::PumpMessages();
}

// Sets `seen` when `pop` is first found visible and closes it; false once seen.
std::function<bool()> SeeAndClose(CFundsweepskfkdlg1& pop, Clock::time_point& seen) {
    return [&pop, &seen] {
        if (seen == Clock::time_point{} && pop.GetSafeHwnd() && pop.IsWindowVisible()) {
            seen = Clock::now();
            pop.PostMessage(ui::WM_COMMAND, CFundsweepskfkdlg1::kBack);
        }
        return seen == Clock::time_point{};
    };
}

// "下一步" pressed until the pay-info pop-up shows, then closed; the seconds
// to the pop-up, none if it never showed.
std::optional<double> PressNextUntilPopup(CFundsweepskfkdlg& entry, CFundsweepskfkdlg1& pop,
                                          Watch watch = Watch::FromThread) {
    entry.AmountEdit().SetWindowText("100");
    // The amount painted as the loop does while the cashier reaches for the
    // button.
    ui::PumpMessages();
    Clock::time_point seen{}, start{};
    {
        // The watching thread is started before the press: its start is the
        // bench's, not the page's.
        Watcher answer(watch, SeeAndClose(pop, seen));
        start = Clock::now();
        entry.OnNext();
        // Back in the event loop, which the worker's hand-over wakes at once.
        ui::PumpMessagesUntil([&] { return !entry.collecting(); }, 10s);
    }
    if (seen == Clock::time_point{}) return std::nullopt;
    return std::chrono::duration<double>(seen - start).count();
}

// One fee asked with the fund window's account, for its body.
void AskFeeOnce(Shown& s) {
    fund::FeeQuote quote;
    std::string error;
    fund::RequestFee7015({"100", "资金归集", "", "", false}, s.main->Account(), quote, error);
}

// The fund window shown and a fee asked once: the entry page, its pop-up and
// the 7015 body the page sends.
struct FeeAsked {
    Folder f;
    Shown s;
    CFundsweepskfkdlg& entry = *s.main->Entry();
    CFundsweepskfkdlg1& pop = *s.main->Popup();
    std::string body = LastBody();

    std::string LastBody() {
        AskFeeOnce(s);
        return f.fe.requests().back().body;
    }
};

void Post(benchmark::State& state, Folder& f, const std::string& body) {
    std::string reply;
    char text[kHttpErrorTextSize] = {};
    if (fund::HttpPostJsonGlobal(f.fe.url(), body, reply, text) != 0) state.SkipWithError(text);
}

// The last request's body posted again and again, as it is; `between` runs
// untimed after each round.
void RepostLast(benchmark::State& state, Folder& f, const std::function<void()>& between = nullptr) {
    const std::string body = f.fe.requests().back().body;
    for (auto _ : state) {
        Post(state, f, body);
        if (!between) continue;
        state.PauseTiming();
        between();
        state.ResumeTiming();
    }
}

// The fee exchange alone: the 7015 body the entry page sends, posted as it is.
void BM_Raw7015RoundTrip(benchmark::State& state) {
    Folder f;
    fund::MerchantAccountInfo account;
    std::string error;
    fund::LoadMerchantAccount(account, error);
    fund::FeeQuote quote;
    fund::RequestFee7015({"100", "资金归集", "", "", false}, account, quote, error);
    RepostLast(state, f);
}
BENCHMARK(BM_Raw7015RoundTrip)->Unit(benchmark::kMillisecond);

// The same exchange with what lies between two presses of "下一步" done
// between two rounds: the pop-up shown and closed, the amount typed and the
// page painted. The peer's and the poster's cores idle for as long.
void BM_Raw7015BetweenPresses(benchmark::State& state) {
    Folder f;
    Shown s;
    CFundsweepskfkdlg& entry = *s.main->Entry();
    CFundsweepskfkdlg1& pop = *s.main->Popup();
    AskFeeOnce(s);
    RepostLast(state, f, [&] { BetweenPresses(entry, pop); });
}
BENCHMARK(BM_Raw7015BetweenPresses)->Unit(benchmark::kMillisecond);

// "下一步" pressed until the pay-info pop-up shows (form read, checks, 7015,
// overlay on and off, the pop-up made), then the pop-up is closed.
void BM_NextToPopup(benchmark::State& state) {
    Folder f;
    Shown s;
    CFundsweepskfkdlg& entry = *s.main->Entry();
    CFundsweepskfkdlg1& pop = *s.main->Popup();
    for (auto _ : state) {
        const auto took = PressNextUntilPopup(entry, pop);
        if (!took) state.SkipWithError("no pop-up");
        state.SetIterationTime(took.value_or(0));
    }
}
BENCHMARK(BM_NextToPopup)->Unit(benchmark::kMillisecond)->UseManualTime();

// The pair measured in the same moments: each round posts the 7015 body
// after what lies between two presses, again back to back, and presses
// "下一步", the order of the press and the posts swapped every round, so
// that both sides meet the same load. The time is the press's; the counters
// are the medians of each side (µs) and the press's ratios to them. The
// pop-up is seen from a watching thread (0), or at the UI loop's next turn
// (1), which leaves out the watcher's own sleep and wakes.
void BM_NextAgainstRawInterleaved(benchmark::State& state) {
    FeeAsked a;
    Folder& f = a.f;
    CFundsweepskfkdlg& entry = a.entry;
    CFundsweepskfkdlg1& pop = a.pop;
    const std::string& body = a.body;
    auto post = [&]() -> std::optional<double> {
        std::string reply;
        char text[kHttpErrorTextSize] = {};
        const auto start = Clock::now();
        if (fund::HttpPostJsonGlobal(f.fe.url(), body, reply, text) != 0) return std::nullopt;
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<double> raw, rawBackToBack, next;
    bool rawFirst = true;
    for (auto _ : state) {
        std::optional<double> pressed, between, backToBack;
        auto raws = [&] {
            BetweenPresses(entry, pop);
            between = post();
            backToBack = post();
        };
        if (rawFirst) raws();
        pressed = PressNextUntilPopup(entry, pop, state.range(0) ? Watch::EveryTurn : Watch::FromThread);
        if (!rawFirst) raws();
        rawFirst = !rawFirst;
        if (!pressed || !between || !backToBack) {
            state.SkipWithError("no pop-up or no answer");
            break;
        }
        next.push_back(*pressed);
        raw.push_back(*between);
        rawBackToBack.push_back(*backToBack);
        state.SetIterationTime(*pressed);
    }
    const double n = bench::Median(next), r = bench::Median(raw), b = bench::Median(rawBackToBack);
    state.counters["next_us"] = n * 1e6;
    state.counters["raw_between_us"] = r * 1e6;
    state.counters["raw_b2b_us"] = b * 1e6;
    state.counters["x_between"] = r > 0 ? n / r : 0;
    state.counters["x_b2b"] = b > 0 ? n / b : 0;
}
BENCHMARK(BM_NextAgainstRawInterleaved)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(0)->Arg(1);

// The press against its floor, the least any page could do: the raw 7015
// posted on the UI thread, then the pop-up, made beforehand, shown modal and
// seen visible. Both sides after what lies between two presses, seen at the
// UI loop's next turn; counters as bench::SetPairCounters has them. With (1)
// each side is held 2 ms untimed before it: both meet caches gone cold.
void BM_NextAgainstFloor(benchmark::State& state) {
    FeeAsked a;
    Folder& f = a.f;
    CFundsweepskfkdlg& entry = a.entry;
    CFundsweepskfkdlg1& pop = a.pop;
    const std::string& body = a.body;
    // Side 0 the press, side 1 the floor.
    const auto before = [&](int side) {
        BetweenPresses(entry, pop);
        if (side == 1 && !pop.CreateHidden()) state.SkipWithError("no pop-up made");
        if (state.range(0)) std::this_thread::sleep_for(2ms);
    };
    // Each side's seconds until the pop-up is seen.
    const auto run = [&](int side) -> std::optional<double> {
        if (side == 0) return PressNextUntilPopup(entry, pop, Watch::EveryTurn);
        Clock::time_point seen{};
        const auto start = Clock::now();
        {
            Watcher answer(Watch::EveryTurn, SeeAndClose(pop, seen));
            Post(state, f, body);
            (void)pop.DoModal();
        }
        if (seen == Clock::time_point{}) return std::nullopt;
        return std::chrono::duration<double>(seen - start).count();
    };
    bench::SetPairCounters(
        state, bench::MeasurePair(state, bench::ProcessCpuSeconds, before, run, [](int) {}), "next", "floor");
}
BENCHMARK(BM_NextAgainstFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2)->Arg(0)->Arg(1);

// The pay-info pop-up, made hidden beforehand as a press makes it, shown
// modal over the fund window and closed: what follows the fee's answer on
// the UI thread, without the exchange.
void BM_PopupShownAndClosed(benchmark::State& state) {
    Folder f;
    Shown s;
    CFundsweepskfkdlg1& pop = *s.main->Popup();
    for (auto _ : state) {
        state.PauseTiming();
        (void)pop.CreateHidden();
        state.ResumeTiming();
        pop.PostMessage(ui::WM_COMMAND, CFundsweepskfkdlg1::kBack);
        (void)pop.DoModal();
    }
}
BENCHMARK(BM_PopupShownAndClosed)->Unit(benchmark::kMicrosecond);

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
            PumpWhile([&] { return entry.collecting(); });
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

// One 7016 page of 15 rows as the query page sends it, posted as it is.
void BM_Raw7016RoundTrip(benchmark::State& state) {
    Folder f;
    fund::PaymentPage page;
    std::string error;
    fund::QueryPayments7016({"", "1", "2000-01-01", "2099-12-31", 1, 15}, page, error);
    RepostLast(state, f);
}
BENCHMARK(BM_Raw7016RoundTrip)->Unit(benchmark::kMillisecond);

// The same exchange after an untimed pause of range(0) µs, slept (0) or spun
// on this thread (1): what a pause costs the next exchange, and whether this
// thread's own idling is what costs it.
void BM_Raw7016AfterPause(benchmark::State& state) {
    Folder f;
    fund::PaymentPage page;
    std::string error;
    fund::QueryPayments7016({"", "1", "2000-01-01", "2099-12-31", 1, 15}, page, error);
    const auto pause = std::chrono::microseconds(state.range(0));
    RepostLast(state, f, [&] {
        if (!state.range(1)) {
            std::this_thread::sleep_for(pause);
            return;
        }
        for (const auto end = Clock::now() + pause; Clock::now() < end;) benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_Raw7016AfterPause)->Unit(benchmark::kMillisecond)->Args({100, 0})->Args({2000, 0})->Args({2000, 1});

// The same exchange with the query page's rows painted between two rounds, as
// they are between two clicks of 查询: the peer's and the poster's cores idle
// for as long, which rounds posted back to back never meet.
void BM_Raw7016BetweenPaints(benchmark::State& state) {
    Folder f;
    Shown s;
    s.main->Tabs().SelectTab(1, 0, 1);
    CFundsweepskfkcxdlg& page = *s.main->Query();
    page.StartPicker().SetTime({2000, 1, 1});
    page.OnQuery();
    ui::PumpMessages();
    RepostLast(state, f, [&] {
        page.List().Invalidate(true);
        page.PageLabel().Invalidate(true);
        ui::PumpMessages();
    });
}
BENCHMARK(BM_Raw7016BetweenPaints)->Unit(benchmark::kMillisecond);

// The query tab shown, its start date set back far enough for every row.
CFundsweepskfkcxdlg& QueryTab(Shown& s) {
    s.main->Tabs().SelectTab(1, 0, 1);
    ui::PumpMessages();
    CFundsweepskfkcxdlg& page = *s.main->Query();
    page.StartPicker().SetTime({2000, 1, 1});
    return page;
}

// Rounds of 查询 on the query page until its 15 rows, label, pager and total
// are set (the overlay on and off, the exchange on a worker, the list filled);
// `before` runs untimed ahead of each.
void QueryPageRounds(benchmark::State& state, const std::function<void(Shown&)>& before) {
    Folder f;
    Shown s;
    CFundsweepskfkcxdlg& page = QueryTab(s);
    for (auto _ : state) {
        if (before) {
            state.PauseTiming();
            before(s);
            state.ResumeTiming();
        }
        page.OnQuery();
        if (page.List().GetRowCount() != 15) state.SkipWithError("no page");
        // The rows painted as the event loop does between two clicks.
        state.PauseTiming();
        ui::PumpMessages();
        state.ResumeTiming();
    }
}

void BM_QueryPageShown(benchmark::State& state) {
    QueryPageRounds(state, nullptr);
}
BENCHMARK(BM_QueryPageShown)->Unit(benchmark::kMillisecond);

// The same with the button held 2 ms before the click, its press not seen (0)
// or waking the worker as the button's does (1).
void BM_QueryPageAfterPress(benchmark::State& state) {
    QueryPageRounds(state, [&](Shown& s) {
        if (state.range(0)) s.main->PrimeWorker();
        std::this_thread::sleep_for(2ms);
    });
}
BENCHMARK(BM_QueryPageAfterPress)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

// The query tab shown and 查询 run once: its 15 rows and the 7016 body the
// page sends.
struct QueryAsked {
    Folder f;
    Shown s;
    CFundsweepskfkcxdlg& page = QueryTab(s);
    std::string body = LastBody();

    std::string LastBody() {
        page.OnQuery();
        Paint();
        return f.fe.requests().back().body;
    }
    // The rows painted as the event loop does between two clicks.
    void Paint() {
        page.List().Invalidate(true);
        page.PageLabel().Invalidate(true);
        ui::PumpMessages();
    }
};

// 查询 shown (as BM_QueryPageShown) and the page's own 7016 body posted (as
// BM_Raw7016BetweenPaints) in turn in every iteration, which goes first
// swapped each time, each after the same untimed paint of the page: both
// sides meet the same moments of the machine's load, so the pair's ratio
// holds where two benches run apart do not. Counters: each side's median
// wall time, the median of the iterations' own ratios with its quarters,
// each side's process CPU time (all threads, the peer's too) and the load.
// With (1) each side is held 2 ms untimed before it, 查询's press waking the
// worker as the button's does. For the spread between runs:
// --benchmark_repetitions=5 (pinning to a few CPUs made it no steadier; to
// one, the watching threads starve the peer).
void BM_QueryPageAgainstRaw7016(benchmark::State& state) {
    QueryAsked a;
    Folder& f = a.f;
    Shown& s = a.s;
    CFundsweepskfkcxdlg& page = a.page;
    const std::string& body = a.body;
    const auto paint = [&] { a.Paint(); };
    // Side 0 the page, side 1 the raw post.
    const auto hold = [&](int side) {
        if (!state.range(0)) return;
        if (side == 0) s.main->PrimeWorker();
        std::this_thread::sleep_for(2ms);
    };
    const auto run = [&](int side) {
        if (side == 1) {
            Post(state, f, body);
        } else {
            page.OnQuery();
            if (page.List().GetRowCount() != 15) state.SkipWithError("no page");
        }
        return true;
    };
    bench::SetPairCounters(state, bench::MeasurePair(state, bench::ProcessCpuSeconds, hold, run, [&](int) { paint(); }),
                           "page", "raw");
}
BENCHMARK(BM_QueryPageAgainstRaw7016)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2)->Arg(0)->Arg(1);

// 查询 against its floor, the least a page that keeps its UI thread free can
// do: the page's 7016 body posted on a worker of its own (woken 2 ms before
// with (1), as the page's is), the reply handed back to the UI thread, which
// emptied the list meanwhile, and the page's 15 rows, their texts made
// beforehand, set into the page's list and counted. The raw post in the same
// loop. Counters as bench::SetSideCounters has them, the base the raw post
// (page_ratio, floor_ratio), and the iterations' own page / floor ratios with
// their quarters (over_floor, over_floor_q1, over_floor_q3).
void BM_QueryPageAgainstFloor7016(benchmark::State& state) {
    QueryAsked a;
    Folder& f = a.f;
    CFundsweepskfkcxdlg& page = a.page;
    const std::string& body = a.body;
    CUICListCtrl& list = page.List();
    std::vector<std::vector<ListCell>> shown(std::size_t(list.GetRowCount()));
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (const char* key : {"ORDERXH", "OrderNo", "operator", "Time", "Amount", "Prcode", "AccType", "OPBUTTON"})
            shown[i].push_back({key, list.GetItemValue(int(i), key)});
    if (shown.size() != 15) state.SkipWithError("no page");
    const auto paint = [&] { a.Paint(); };
    COverlayWorker worker;
    std::vector<std::vector<ListCell>> rows;
    // Side 0 the page, side 1 the floor, side 2 the raw post.
    const auto hold = [&](int side) {
        if (side == 1) rows = shown;
        if (!state.range(0)) return;
        if (side == 0) a.s.main->PrimeWorker();
        if (side == 1) worker.Prime();
        std::this_thread::sleep_for(2ms);
    };
    const auto floor = [&] {
        std::string reply;
        char text[kHttpErrorTextSize] = {};
        std::future<int> done;
        if (!worker.Start([&] { return fund::HttpPostJsonGlobal(f.fe.url(), body, reply, text); }, done))
            return false;
        list.DeleteAllRows();
        list.ClearRowButtons();
        while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) std::this_thread::yield();
        if (done.get() != 0) return false;
        list.SetRedrawOnInsert(false);
        list.AddRows(std::move(rows), 0, false);
        list.SetRedrawOnInsert(true);
        list.Invalidate(true);
        return list.GetRowCount() == 15;
    };
    const auto run = [&](int side) {
        if (side == 2) {
            Post(state, f, body);
            return true;
        }
        if (side == 1) return floor();
        page.OnQuery();
        return list.GetRowCount() == 15;
    };
    bench::SideTimes<3> t =
        bench::MeasureSides<3>(state, bench::ProcessCpuSeconds, hold, run, [&](int) { paint(); });
    std::vector<double> over;
    for (std::size_t i = 0; i < t.wall[0].size(); ++i) over.push_back(t.wall[0][i] / t.wall[1][i]);
    const bench::Quartiles q = bench::QuartilesOf(over);
    state.counters["over_floor"] = q.median;
    state.counters["over_floor_q1"] = q.low;
    state.counters["over_floor_q3"] = q.high;
    bench::SetSideCounters<3>(state, std::move(t), {"page", "floor", "raw"});
}
BENCHMARK(BM_QueryPageAgainstFloor7016)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2)->Arg(0)->Arg(1);

// The query page's 15 rows and its page label painted again, as after 查询.
void BM_QueryRowsPainted(benchmark::State& state) {
    QueryAsked a;
    for (auto _ : state) a.Paint();
}
BENCHMARK(BM_QueryRowsPainted)->Unit(benchmark::kMicrosecond);

// An amount typed on the entry page and painted: the edit and what lies
// beneath it.
void BM_AmountTypedPainted(benchmark::State& state) {
    Folder f;
    Shown s;
    CUIEdit& amount = s.main->Entry()->AmountEdit();
    bool odd = false;
    for (auto _ : state) {
        amount.SetWindowText((odd = !odd) ? "100" : "200");
        ui::PumpMessages();
    }
}
BENCHMARK(BM_AmountTypedPainted)->Unit(benchmark::kMicrosecond);

// From handing a job to the overlay's worker until the job runs, the worker
// asleep for 2 ms before (0) or woken by a press 2 ms before (1).
void BM_OverlayWorkerHandOff(benchmark::State& state) {
    COverlayWorker worker;
    std::future<int> done;
    worker.Start([] { return 0; }, done);
    done.get();
    for (auto _ : state) {
        if (state.range(0)) worker.Prime();
        std::this_thread::sleep_for(2ms);
        Clock::time_point begun{};
        const auto start = Clock::now();
        while (!worker.Start([&] { begun = Clock::now(); return 0; }, done)) std::this_thread::yield();
        done.get();
        state.SetIterationTime(std::chrono::duration<double>(begun - start).count());
    }
}
BENCHMARK(BM_OverlayWorkerHandOff)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(400)->Arg(0)->Arg(1);

// The receipt page written from an existing jypz.mb.
void BM_ReceiptExport(benchmark::State& state) {
    testkit::TempDir dir{"fund-bench"};
    const std::string prog = dir.str() + "/";
    const auto pairs = fund::ReceiptPlaceholders(
        {"100.00", "2.00", "资金归集", "十二月货款", "F202612270001", "某银行", "6222600810012345678", "付款人甲"},
        "测试归集银行", "某银行", "cashier", "2026-12-27");
    fund::WriteReceiptFile(prog, "http://static.example.com/", prog + "r.html", pairs);
    for (auto _ : state)
        if (fund::WriteReceiptFile(prog, "http://static.example.com/", prog + "r.html", pairs) != 0)
            state.SkipWithError("not written");
}
BENCHMARK(BM_ReceiptExport)->Unit(benchmark::kMillisecond);

// A 5001 reply of 100 DataList items parsed and read into the six kinds.
void BM_Summary100Items(benchmark::State& state) {
    std::string text = "{\"AppHead\":{\"TransType\":\"5001\"},\"RetCode\":\"5001_00\",\"DataList\":[";
    const char* const kinds[] = {"现金收款", "银行卡收款", "对外付款", "手机充值", "储值卡充值", "储值卡消费", "其他"};
    for (int i = 0; i < 100; ++i)
        text += std::string(i ? "," : "") + "{\"Val0\":\"" + kinds[i % 7] + "\",\"Val1\":\"" +
                std::to_string(100 + i) + ".00\",\"Val2\":\"" + std::to_string(i) + "\"}";
    text += "]}";
    for (auto _ : state) {
        Json::Value reply;
        fund::SummaryFigures f;
        if (!ParseJsonText(text, reply) || !fund::ReadSummary(reply, f)) state.SkipWithError("not read");
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(BM_Summary100Items)->Unit(benchmark::kMicrosecond);

}  // namespace
