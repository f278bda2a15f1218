/*
 * Measures the booth window, the booth download and the building of order documents, each on a
 * temporary program folder. The folder's constructor creates the store and publishes the host
 * context through globals, so it comes before any window or document work. The window benchmarks
 * draw through the testing renderer, so the cost of painting is included. The download runs
 * against a simulated front end while a second thread keeps reading the same store to find out how
 * long it is held up.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "base/host_context.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "expodesk/booth_download.h"
#include "expodesk/expo_state.h"
#include "expodesk/order_documents.h"
#include "expodesk/tanyishou_dlg.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "sim/booth_catalogue.h"
#include "sim/frontend_server.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;

namespace {

// A program folder whose client.db holds `booths` booths.
struct Folder {
    // Declared first because the registry path and the store path are built from it; it is also
    // destroyed last, after the members that refer to it.
    testkit::TempDir dir{"expodesk-bench"};
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
    HostContext ctx;
    std::string store = dir.str() + "/client.db";
    explicit Folder(int booths) {
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strUserId = "bench";
        // Both globals point into this object, so it must outlive any window opened on it.
        g_pubdata = &ctx;
        Expo().hostContext = &ctx;
        (void)clientdb::fixture::MakeDeliveredDb(store);
        std::ofstream(dir.path() / "ShortcutRemark.dat", std::ios::binary) << "100";
        CClientDb db;
        if (!db.Open(store)) return;
        // Groups the inserts into one commit, which keeps filling 10,000 booths short.
        clientdb::StoreBatch batch(db);
        for (int i = 1; i <= booths; ++i)
            (void)db.InsertBooth("BID" + std::to_string(i), "展位" + std::to_string(i) + "号", "A" + std::to_string(i));
        (void)batch.Commit();
    }
};

long ResidentKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    // statm counts pages, and the factor holds for pages of 4 kB: 250 resident pages give 1000.
    return resident * 4;
}

void Init() {
    ui::InitUi();
    // Answers any message box with OK, so that none waits for a user.
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
}

// A search text changed (one keystroke) to the booth list refilled and drawn.
void BM_KeystrokeToRefilledList(benchmark::State& state) {
    Init();
    Folder folder(10000);
    CTanyishou dlg(nullptr, &folder.ctx);
    dlg.CreateModeless();
    ui::testing::SetFocusTo(dlg.searchEdit().GetSafeHwnd());
    ui::PumpMessages();
    const ui::Hwnd grid = dlg.boothGrid().GetSafeHwnd();
    bool wide = false;
    for (auto _ : state) {
        dlg.searchEdit().SetWindowText(wide ? "A" : "A1");  // 10,000 and 1,111 booths in turn
        // Switching the text makes each pass a real change from the one before.
        wide = !wide;
        benchmark::DoNotOptimize(ui::testing::Render(grid));
    }
    // Read after the loop, so it is the row count for whichever text came last.
    state.counters["rows"] = dlg.boothGrid().GetRows();
    dlg.DestroyWindow();
}
BENCHMARK(BM_KeystrokeToRefilledList)->Unit(benchmark::kMillisecond);

// The window made, started on 10,000 booths and shown, then gone.
void BM_WindowOpenWith10000Booths(benchmark::State& state) {
    Init();
    Folder folder(10000);
    for (auto _ : state) {
        CTanyishou dlg(nullptr, &folder.ctx);
        dlg.CreateModeless();
        ui::PumpMessages();
        benchmark::DoNotOptimize(ui::testing::Render(dlg.GetSafeHwnd()));
        dlg.DestroyWindow();
    }
}
BENCHMARK(BM_WindowOpenWith10000Booths)->Unit(benchmark::kMillisecond);

// The whole download against the simulator; a reader of the store meanwhile
// measures the longest time the store lock kept it waiting.
void BM_DownloadBooths(benchmark::State& state) {
    const long total = state.range(0);
    // Made once, so the second pass downloads into the store as the first one left it.
    Folder folder(0);
    sim::FrontEndServer fe;
    sim::serveBoothCatalogue(fe, {total, {}, ""});
    double longestWaitMs = 0;
    long grownKb = 0;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::atomic<long long> longest{0};
        std::thread reader([&] {
            CClientDb db;
            if (!db.Open(folder.store)) return;
            while (!done) {
                // The clock covers the whole GetHtime call, so the figure includes the read itself
                // as well as any wait for the lock.
                const auto t0 = Clock::now();
                std::string h;
                db.GetHtime(h);
                const long long us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
                // Only this thread writes the value, so a plain compare and store is enough.
                if (us > longest) longest = us;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const long before = ResidentKb();
        std::atomic<int> run{kRunning};
        const auto outcome = DownloadBooths({fe.url(), "", "898000000000777", ""}, folder.store, run, {});
        // Measured while the reader still runs. Starting from 0, the maximum reports a shrinking
        // process as no growth.
        grownKb = std::max(grownKb, ResidentKb() - before);
        // Must come before the join, since the reader loops until it sees the flag.
        done = true;
        reader.join();
        longestWaitMs = std::max(longestWaitMs, double(longest.load()) / 1000.0);
        if (outcome != BoothDownloadOutcome::Complete) state.SkipWithError("download failed");
    }
    state.counters["lock_wait_ms"] = longestWaitMs;
    state.counters["rss_growth_kb"] = double(grownKb);
}
BENCHMARK(BM_DownloadBooths)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

OrderInputs FiftyBooths() {
    OrderInputs in;
    for (int i = 1; i <= 50; ++i) in.booths.push_back({"A" + std::to_string(i), "展位" + std::to_string(i) + "号", "100.00", "B"});
    // Matches the booths above, 50 at 100.00 each; change the two together.
    in.total = "5000.00";
    in.fee = "0.00";
    in.merchNo = "898000000000777";
    in.time = NowLocal();
    return in;
}

// The documents of 50 booths: the texts, the block and the rows.
void BM_DocumentsOf50Booths(benchmark::State& state) {
    // Not passed on below, but its constructor sets the global host context.
    Folder folder(0);
    const OrderInputs in = FiftyBooths();
    for (auto _ : state) benchmark::DoNotOptimize(BuildOrderDocuments(in).message.size());
}
BENCHMARK(BM_DocumentsOf50Booths)->Unit(benchmark::kMillisecond);

// The same with the store's part: one transaction and its file sync.
void BM_DocumentsOf50BoothsWithTheStore(benchmark::State& state) {
    Folder folder(0);
    // The inputs and the documents are made once and used again in each pass, so only the build
    // and the store's work are timed.
    OrderInputs in = FiftyBooths();
    OrderDocuments d;
    for (auto _ : state) benchmark::DoNotOptimize(BuildOrderWithStore(folder.store, in, d).size());
}
BENCHMARK(BM_DocumentsOf50BoothsWithTheStore)->Unit(benchmark::kMillisecond);

}  // namespace
