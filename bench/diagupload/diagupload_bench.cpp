/*
 * Times the upload of stored diagnostic rows to a simulated front end and breaks the cost down by
 * batch. Each pass fills a fresh store, wraps the upload's post function and takes its SQL timings
 * through a callback, then runs the upload until it returns the number of rows deleted. Filling
 * and bookkeeping happen with the timer paused, so the reported time is that of the upload alone.
 */
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include "clientdb/client_db.h"
#include "sync_count.h"
#include "mainwnd/background_work.h"
#include "sim/frontend_server.h"
#include "testkit/temp_dir.h"

namespace {

using namespace std::chrono;

// Pass the key with its colon, as in "VmRSS:". atol skips the blanks after it and stops before the
// unit; a missing key gives 0.
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, std::strlen(key), key) == 0) return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

// The store lies under TMPDIR: run once on disk and once with TMPDIR=/dev/shm
// to tell the disk's commit cost from our own work.

// client.db with `rows` diagnostic rows, written in one transaction.
void FillRows(const std::string& path, int rows) {
    {
        // This store goes out of scope before the plain SQLite connection opens the same file.
        CClientDb store;
        store.Open(path);
        store.CreateTablesIfMissing("buginfo");
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Without one transaction around the loop, each insert would be committed on its own.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "insert into buginfo(date,time,type,action,remark) values('261227',?,'eto','ent',?)", -1, &st,
                       nullptr);
    for (int i = 0; i < rows; ++i) {
        // Starting at 100000000 keeps the times distinct and nine digits long: row 0 gets
        // 100000000, row 99,999 gets 100099999.
        const std::string time = std::to_string(100000000 + i), remark = "row " + std::to_string(i);
        sqlite3_bind_text(st, 1, time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, remark.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_DiagnosticUpload(benchmark::State& state) {
    const int rows = int(state.range(0));
    sim::FrontEndServer fe;
    fe.script("2022", sim::Reply{"{\"RetCode\":\"00\",\"RetMessage\":\"\",\"SendFlag\":\"1\"}"});
    for (auto _ : state) {
        state.PauseTiming();
        testkit::TempDir dir{"diagupload"};
        FillRows(dir.str() + "/client.db", rows);
        DiagnosticUpload up;
        up.url = fe.url();
        const auto post = FrontEndPost(up.url, 30);
        // The simulator keeps every request: dropped as they come, so only our memory counts.
        up.post = [&](const std::string& body, std::string& reply) {
            const int r = post(body, reply);
            fe.clearRequests();
            return r;
        };
        nanoseconds readTotal{0}, removeTotal{0}, longest{0};
        long batches = 0;
        up.onBatchSql = [&](nanoseconds read, nanoseconds remove) {
            readTotal += read;
            removeTotal += remove;
            // The longest single read or delete, not their sum: 3 ms and 5 ms in one batch count
            // as 5.
            longest = std::max({longest, read, remove});
            ++batches;
        };
        // Taken after the rows are filled in, so that memory is not counted as growth.
        const long rssBefore = StatusKb("VmRSS:");
        platform::StopFlag stop;
        const std::uint64_t syncs = benchsyncs::Syncs();
        state.ResumeTiming();
        const int deleted = RunDiagnosticUpload(up, dir.str() + "/", stop);
        state.PauseTiming();
        if (deleted != rows) state.SkipWithError("rows left behind");
        // At least 1, so that a run without batches does not divide by zero.
        const double n = double(std::max(1L, batches));
        state.counters["syncs_per_batch"] = double(benchsyncs::Syncs() - syncs) / n;
        state.counters["read_us_per_batch"] = double(duration_cast<microseconds>(readTotal).count()) / n;
        state.counters["delete_us_per_batch"] = double(duration_cast<microseconds>(removeTotal).count()) / n;
        state.counters["longest_hold_ms"] = double(duration_cast<microseconds>(longest).count()) / 1000.0;
        state.counters["rss_growth_kB"] = double(StatusKb("VmRSS:") - rssBefore);
        // VmHWM is the peak of the whole process so far, so it also covers the filling and any
        // earlier benchmark.
        state.counters["peak_rss_kB"] = double(StatusKb("VmHWM:"));
        state.ResumeTiming();
    }
}
// The counters are assigned, not summed, so they describe a single pass.
BENCHMARK(BM_DiagnosticUpload)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
