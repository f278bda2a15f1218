#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>

#include "delivered_db.h"
#include "orderledger/order_download.h"
#include "sim/frontend_server.h"
#include "sim/order_book.h"
#include "testkit/temp_dir.h"

namespace {

long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_OrderDownload(benchmark::State& state) {
    const long n = state.range(0);
    sim::FrontEndServer fe;
    sim::serveOrderBook(fe, {n, 5, -1});
    const long before = PeakKb();
    for (auto _ : state) {
        state.PauseTiming();
        testkit::TempDir dir{"orders-bench"};
        clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
        orders::Settings s;
        s.url = s.downUrl = fe.url();
        s.programDir = dir.str() + "/";
        s.merchNo = "898100000000001";
        s.knownOrderPauseMs = 0;
        std::atomic<bool> stop{false};
        // The simulator keeps every exchange: dropped as it goes, so that the
        // peak shows the download's own memory.
        long seen = 0;
        const auto forget = [&](int) {
            if (++seen % orders::kBatch == 0) fe.clearRequests();
        };
        state.ResumeTiming();
        const orders::Result r = orders::Download(s).Run({}, stop, forget);
        if (r.stored != n) state.SkipWithError("download incomplete");
    }
    state.counters["per_order"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_growth_kB"] = double(PeakKb() - before);
}
BENCHMARK(BM_OrderDownload)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
