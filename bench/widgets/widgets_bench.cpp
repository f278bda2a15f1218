#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "sim/frontend_defaults.h"
#include "sim/goods_catalogue.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "raw_post.h"
#include "sim_process.h"
#include "goods/goods_download.h"
#include "testkit/temp_dir.h"
#include "widgets/ui_list_ctrl.h"

namespace ui = platform::ui;

namespace {

void BM_FullGoodsDownload(benchmark::State& state) {
    const long goods = state.range(0);
    SimProcess fe(goods);
    if (!fe.ok()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    long growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        testkit::TempDir dir{"goods-bench"};
        clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
        GoodsDownloadSettings s;
        s.url = s.downUrl = fe.url();
        s.programDir = dir.str();
        std::atomic<int> run{kDownloadRunning};
        const long before = CurrentKb();
        ResetPeak();
        state.ResumeTiming();
        const DownloadResult r = GoodsDownload(s, true).Run(run, nullptr);
        state.PauseTiming();
        growth = PeakKb() - before;
        if (r.end != DownloadEnd::Finished) state.SkipWithError(r.boxText.c_str());
        state.ResumeTiming();
    }
    state.counters["goods"] = double(goods);
    state.counters["peak_growth_kB"] = double(growth);
}
BENCHMARK(BM_FullGoodsDownload)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bodies the simulator wrote down (SimProcess), in the order they came.
std::vector<std::string> ReadBodies(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> bodies;
    std::size_t n = 0;
    while (in >> n && in.get() == '\n') {
        std::string body(n, '\0');
        if (!in.read(body.data(), static_cast<std::streamsize>(n))) break;
        bodies.push_back(std::move(body));
    }
    return bodies;
}

DownloadResult DownloadOnce(const std::string& url, std::chrono::steady_clock::duration* took = nullptr,
                            long* growth = nullptr) {
    testkit::TempDir dir{"goods-bench"};
    clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
    {
        // As the program has it by a download: opened before, so in its logged
        // mode (the delivered file's one-time switch is the first start's work).
        clientdb::CClientDb db;
        db.Open((dir.path() / "client.db").string());
    }
    GoodsDownloadSettings s;
    s.url = s.downUrl = url;
    s.programDir = dir.str();
    std::atomic<int> run{kDownloadRunning};
    const long before = CurrentKb();
    ResetPeak();
    const auto t0 = std::chrono::steady_clock::now();
    DownloadResult r = GoodsDownload(s, true).Run(run, nullptr);
    if (took) *took = std::chrono::steady_clock::now() - t0;
    if (growth) *growth = PeakKb() - before;
    return r;
}

// Side by side in one run against the same simulator process: the whole download
// (requests, parsing, storing every row in client.db) and the sum of its HTTP round
// trips made raw (the bodies of a first, untimed download, one libcurl POST each,
// in the same order). Each iteration times the download, then the raw trips;
// `ratio` is the median of the iterations' download / raw sum (target: within
// 1.5), which a burst of load on the machine during one phase does not sway.
void BM_GoodsDownloadBesideRawRoundTrips(benchmark::State& state) {
    const long goods = state.range(0);
    testkit::TempDir bodiesDir{"goods-bodies"};
    const std::string bodiesPath = (bodiesDir.path() / "bodies").string();
    SimProcess fe(goods, bodiesPath);
    if (!fe.ok() || DownloadOnce(fe.url()).end != DownloadEnd::Finished) {
        state.SkipWithError("simulator did not serve the download");
        return;
    }
    const std::vector<std::string> bodies = ReadBodies(bodiesPath);
    if (bodies.empty()) {
        state.SkipWithError("no bodies to replay");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration download{}, raw{};
    long growth = 0, maxGrowth = 0;
    std::size_t trips = 0;
    std::vector<double> ratios;
    std::string answer;
    for (auto _ : state) {
        Clock::duration took{};
        const DownloadResult r = DownloadOnce(fe.url(), &took, &growth);
        if (r.end != DownloadEnd::Finished) state.SkipWithError(r.boxText.c_str());
        maxGrowth = std::max(maxGrowth, growth);
        trips = std::min(bodies.size(), static_cast<std::size_t>(r.requests) + 1);  // 8880 and the 0001s
        const auto t1 = Clock::now();
        for (std::size_t i = 0; i < trips; ++i)
            if (!bench::RawPost(fe.url(), bodies[i], answer)) state.SkipWithError("raw post failed");
        const Clock::duration rawTook = Clock::now() - t1;
        download += took;
        raw += rawTook;
        ratios.push_back(std::chrono::duration<double>(took).count() /
                         std::chrono::duration<double>(rawTook).count());
    }
    std::sort(ratios.begin(), ratios.end());
    const double n = double(state.iterations());
    const double downloadMs = std::chrono::duration<double, std::milli>(download).count() / n;
    const double rawMs = std::chrono::duration<double, std::milli>(raw).count() / n;
    state.counters["goods"] = double(goods);
    state.counters["round_trips"] = double(trips);
    state.counters["download_ms"] = downloadMs;
    state.counters["raw_sum_ms"] = rawMs;
    state.counters["ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    state.counters["peak_growth_kB"] = double(maxGrowth);
}
BENCHMARK(BM_GoodsDownloadBesideRawRoundTrips)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A list filling a shown window.
struct ShownList {
    ui::Window owner;
    CUICListCtrl list;
    ShownList() {
        ui::InitUi();
        owner.Create("bench", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 800, 600}, nullptr);
        list.Create(&owner, {0, 0, 800, 600}, 8006);
    }
};

void BM_FillList(benchmark::State& state) {
    ShownList shown;
    CUICListCtrl& list = shown.list;
    list.AddColumn("Name", "收款人", 120, kListText, true, true);
    list.AddColumn("Account", "账号", 180, kListText, true, false);
    list.AddColumn("Status", "状态", 80, kListText, true, false);
    list.AddColumn("Ops", "操作", 200, kListButtons, true, false);
    list.AddValueText("Status", "0", "未付款");
    list.SetRedrawOnInsert(false);
    list.ApplyColumns();
    list.EnableCheckColumn(true, kListCheck);
    const int rows = int(state.range(0));
    for (auto _ : state) {
        list.DeleteAllRows();
        for (int i = 0; i < rows; ++i) {
            list.SetPendingValue("ORDERXH", std::to_string(i + 1));
            list.SetPendingValue("Name", "收款人" + std::to_string(i));
            list.SetPendingValue("Account", "6222000000000000000");
            list.SetPendingValue("Status", "0");
            list.SetPendingValue("Ops", "编辑/汇款/删除");
            list.AddRow(0, true);
        }
        list.Invalidate(true);
        ui::PumpMessages();  // the one repaint of the visible rows
        benchmark::DoNotOptimize(list.GetRowCount());
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_FillList)->Arg(10000)->Unit(benchmark::kMillisecond);

// A page of range(0) rows of the fund query page's eight cells set as they come
// (the texts made per row), through SetPendingValue and AddRow (0) or in one
// AddRows (1); no paint.
void BM_AddRows(benchmark::State& state) {
    ShownList shown;
    CUICListCtrl& list = shown.list;
    const char* const keys[] = {"operator", "OrderNo", "Time", "Amount", "Prcode", "AccType", "OPBUTTON"};
    for (const char* key : keys)
        list.AddColumn(key, key, 90, std::string(key) == "OPBUTTON" ? kListButtons : kListText, true, true);
    list.AddValueText("Prcode", "N", "未结算");
    list.AddValueText("AccType", "G", "银行卡");
    list.ApplyColumns();
    const int rows = int(state.range(0));
    const auto texts = [](int i) {
        return std::vector<std::string>{std::to_string(i + 1), "20261228" + std::to_string(100000000 + i),
                                        "收银员 40001", "2026-12-28 10:00:00", "12.50", "N", "G", "明细"};
    };
    for (auto _ : state) {
        list.DeleteAllRows();
        list.SetRedrawOnInsert(false);
        if (state.range(1) == 0) {
            for (int i = 0; i < rows; ++i) {
                const std::vector<std::string> t = texts(i);
                list.SetPendingValue("ORDERXH", t[0]);
                list.SetPendingValue("OrderNo", t[1]);
                list.SetPendingValue("operator", t[2]);
                list.SetPendingValue("Time", t[3]);
                list.SetPendingValue("Amount", t[4]);
                list.SetPendingValue("Prcode", t[5]);
                list.SetPendingValue("AccType", t[6]);
                list.SetPendingValue("OPBUTTON", t[7]);
                list.AddRow(0, false);
            }
        } else {
            std::vector<std::vector<ListCell>> cells;
            cells.reserve(std::size_t(rows));
            for (int i = 0; i < rows; ++i) {
                std::vector<std::string> t = texts(i);
                std::vector<ListCell>& row = cells.emplace_back();
                row.reserve(8);
                const char* const names[] = {"ORDERXH", "OrderNo", "operator", "Time",
                                             "Amount",  "Prcode",  "AccType",  "OPBUTTON"};
                for (int k = 0; k < 8; ++k) row.push_back({names[k], std::move(t[std::size_t(k)])});
            }
            list.AddRows(std::move(cells), 0, false);
        }
        list.SetRedrawOnInsert(true);
        benchmark::DoNotOptimize(list.GetRowCount());
    }
}
BENCHMARK(BM_AddRows)->Args({15, 0})->Args({15, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
