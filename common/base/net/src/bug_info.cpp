#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/host_context.h"
#include "base/local_time.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"
#include "platform/exit_process.h"

namespace {

struct BugRow {
    std::string path, date, time, type, action, remark;
};

// Every diagnostic row of the process goes through one writer thread, which
// stores what has queued up under one hold of "buginfo" and one transaction:
// a caller no longer waits for a synced commit of its own row. Rows keep their
// order; the writer is flushed and joined when the process ends.
class BugRowWriter {
public:
    static BugRowWriter& Instance() {
        // Never destroyed: rows may still come from threads running at exit.
        static BugRowWriter* writer = new BugRowWriter;
        return *writer;
    }

    void Push(BugRow row) {
        std::lock_guard<std::mutex> hold(lock_);
        if (stopped_) {
            // After the exit flush: stored at once, as the caller expects.
            std::vector<BugRow> one;
            one.push_back(std::move(row));
            Store(one);
            return;
        }
        queue_.push_back(std::move(row));
        ++queued_;
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        wake_.notify_one();
    }

    void Flush() {
        std::unique_lock<std::mutex> hold(lock_);
        const std::uint64_t target = queued_;
        ++flushing_;  // a reader wants them now, held or not
        wake_.notify_one();
        stored_cv_.wait(hold, [&] { return stored_ >= target || stopped_; });
        --flushing_;
    }

    void Hold() {
        std::lock_guard<std::mutex> hold(lock_);
        ++holds_;
    }

    void Release() {
        std::lock_guard<std::mutex> hold(lock_);
        if (holds_ > 0 && --holds_ == 0) wake_.notify_one();
    }

    // Stores what is queued and ends the thread; later rows are stored at once.
    void Stop() {
        std::unique_lock<std::mutex> hold(lock_);
        if (stopped_) return;
        stopping_ = true;
        wake_.notify_one();
        if (thread_.joinable()) {
            hold.unlock();
            if (thread_.get_id() != std::this_thread::get_id()) thread_.join(); else thread_.detach();
            hold.lock();
        }
        stopped_ = true;
        stored_cv_.notify_all();
    }

private:
    BugRowWriter() {
        // The store's own process-wide objects (its mutex handle) must outlive the
        // exit flush: make them before the exit hooks are registered.
        CClientDb probe;
        probe.SetLockWait(std::chrono::milliseconds(0));
        if (probe.Lock()) probe.Unlock();
        // In a plug-in the atexit handler runs when the library is unloaded: it
        // takes the exit hook back, since that hook's code goes with the library.
        exitHook_ = platform::AtProcessExit([] { Instance().Stop(); });
        std::atexit([] {
            platform::RemoveProcessExitHook(Instance().exitHook_);
            Instance().Stop();
        });
    }

    void Run() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            // Held rows wait for the holder's own commits, but never for long.
            const auto until = std::chrono::steady_clock::now() + kLongestHold;
            wake_.wait_until(hold, until, [&] { return stopping_ || flushing_ > 0 || holds_ == 0; });
            std::vector<BugRow> batch(std::make_move_iterator(queue_.begin()),
                                      std::make_move_iterator(queue_.end()));
            queue_.clear();
            hold.unlock();
            Store(batch);
            hold.lock();
            stored_ += batch.size();
            stored_cv_.notify_all();
        }
    }

    // Rows for one file go in one transaction; a refused commit stores them one
    // by one, so a batch is never lost as a whole.
    static void Store(const std::vector<BugRow>& rows) {
        for (std::size_t begin = 0; begin < rows.size();) {
            std::size_t end = begin + 1;
            while (end < rows.size() && rows[end].path == rows[begin].path) ++end;
            CClientDb db;
            if (db.Open(rows[begin].path)) {
                db.SetCommitSync(CClientDb::CommitSync::Relaxed);  // diagnostics, not payments
                bool stored = false;
                {
                    StoreBatch batch(db);
                    if (batch.ok()) {
                        for (std::size_t i = begin; i < end; ++i) Insert(db, rows[i]);
                        stored = batch.Commit() == 0;
                    }
                }
                if (!stored)
                    for (std::size_t i = begin; i < end; ++i) Insert(db, rows[i]);
                db.Close();
            }
            begin = end;
        }
    }

    static void Insert(CClientDb& db, const BugRow& r) {
        (void)db.InsertBugInfo(r.date, r.time, r.type, r.action, r.remark);
    }

    std::mutex lock_;
    std::condition_variable wake_, stored_cv_;
    std::deque<BugRow> queue_;
    std::uint64_t queued_ = 0, stored_ = 0;
    unsigned holds_ = 0, flushing_ = 0;
    static constexpr std::chrono::seconds kLongestHold{2};
    bool stopping_ = false, stopped_ = false;
    int exitHook_ = 0;
    std::thread thread_;
};

}  // namespace

void LogBugInfo(const std::string& type, const std::string& action, const std::string& remark) {
    const LocalTime t = NowLocal();
    char date[16];
    std::snprintf(date, sizeof date, "%02d%02d%02d", t.year % 100, t.month, t.day);
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d%03d", t.hour, t.minute, t.second, t.millisecond);
    const std::string dir = g_pubdata ? g_pubdata->m_strAppDir : std::string();
    BugRowWriter::Instance().Push({dir + "client.db", date, time, type, action, remark});
}

void FlushBugInfo() {
    BugRowWriter::Instance().Flush();
}

BugInfoHold::BugInfoHold() {
    BugRowWriter::Instance().Hold();
}

BugInfoHold::~BugInfoHold() {
    BugRowWriter::Instance().Release();
}
