#include "exec.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "deps.h"

namespace clientdb::detail {
namespace {

struct KeptStatement {
    std::string sql;
    sqlite3_stmt* statement = nullptr;
    bool inUse = false;  // a statement running this SQL re-enters: prepare another
};

// The statements of the batches that this thread runs, by connection. A batch
// keeps and drops them on its own thread, so nothing here is shared.
struct BatchStatements {
    sqlite3* db = nullptr;
    std::vector<std::unique_ptr<KeptStatement>> kept;  // a batch runs only a few texts
};

// A plain pointer, made by the first batch and freed by the last: a
// thread_local with a destructor takes the loader's lock on first use, which a
// thread joined while its module unloads would wait for.
thread_local std::vector<BatchStatements>* t_batches = nullptr;

std::vector<BatchStatements>& threadBatches() {
    if (!t_batches) t_batches = new std::vector<BatchStatements>;
    return *t_batches;
}

KeptStatement* FindKept(sqlite3* db, std::string_view sql) {
    if (!t_batches) return nullptr;
    for (auto& batch : *t_batches) {
        if (batch.db != db) continue;
        for (auto& k : batch.kept)
            if (k->sql.size() == sql.size() && k->sql == sql) return k.get();
        batch.kept.push_back(std::make_unique<KeptStatement>());
        batch.kept.back()->sql.assign(sql);
        return batch.kept.back().get();
    }
    return nullptr;
}

// The statements kept between calls on the connections that asked for it (the
// store's own, reused from open to open), by connection. Any thread may run on
// a connection, one at a time, so the lists are shared under one lock; a
// statement being run is marked and not handed out twice.
struct ConnectionStatements {
    sqlite3* db = nullptr;
    std::vector<std::unique_ptr<KeptStatement>> kept;  // the last used last
};

// The store's calls use a few dozen texts; texts built from values (the
// lists' filters) would otherwise keep growing the list.
constexpr std::size_t kKeptPerConnection = 48;

struct KeptConnections {
    std::mutex mutex;
    std::vector<ConnectionStatements> connections;
};

// Never destroyed: connections close at exit, after static objects end.
KeptConnections& keptConnections() {
    static auto* kept = new KeptConnections;
    return *kept;
}

ConnectionStatements* FindConnection(KeptConnections& all, sqlite3* db) {
    for (auto& c : all.connections)
        if (c.db == db) return &c;
    return nullptr;
}

// The connection's kept statement for `sql`, marked in use, or, when the
// connection keeps statements and none is free for `sql`, the place to keep a
// new one (`statement` still null). Null when the connection keeps none.
KeptStatement* TakeFromConnection(sqlite3* db, std::string_view sql) {
    KeptConnections& all = keptConnections();
    std::lock_guard<std::mutex> lock(all.mutex);
    ConnectionStatements* c = FindConnection(all, db);
    if (!c) return nullptr;
    auto& kept = c->kept;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        KeptStatement& k = **it;
        if (k.sql.size() != sql.size() || k.sql != sql) continue;
        if (k.inUse) return nullptr;  // re-entered: this call prepares its own
        k.inUse = true;
        std::rotate(it, it + 1, kept.end());
        return kept.back().get();
    }
    if (kept.size() >= kKeptPerConnection) {
        auto idle = std::find_if(kept.begin(), kept.end(), [](const auto& k) { return !k->inUse; });
        if (idle == kept.end()) return nullptr;
        sqlite3_finalize((*idle)->statement);
        kept.erase(idle);
    }
    kept.push_back(std::make_unique<KeptStatement>());
    kept.back()->sql.assign(sql);
    kept.back()->inUse = true;
    return kept.back().get();
}

// A kept place whose statement could not be prepared.
void DropEmpty(sqlite3* db, KeptStatement* place) {
    KeptConnections& all = keptConnections();
    std::lock_guard<std::mutex> lock(all.mutex);
    ConnectionStatements* c = FindConnection(all, db);
    if (!c) return;
    auto& kept = c->kept;
    kept.erase(std::remove_if(kept.begin(), kept.end(), [place](const auto& k) { return k.get() == place; }),
               kept.end());
}

// A statement for `sql`: a kept one (reset) when the connection keeps
// statements or a batch of this thread runs on it (`keptOne` then names it,
// `shared` tells which), else a new one that Release finalizes.
int Prepare(sqlite3* db, std::string_view sql, sqlite3_stmt*& st, KeptStatement*& keptOne, bool& shared) {
    // The connection's own first: a batch's statements end with the batch,
    // and the next batch (a payout's marks) runs the same texts again.
    keptOne = TakeFromConnection(db, sql);
    shared = keptOne != nullptr;
    if (!keptOne) {
        keptOne = FindKept(db, sql);
        if (keptOne && keptOne->inUse) keptOne = nullptr;
        if (keptOne) keptOne->inUse = true;
    }
    if (keptOne && keptOne->statement) {
        st = keptOne->statement;
        sqlite3_clear_bindings(st);
        return SQLITE_OK;
    }
    st = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
    if (!keptOne) return rc;
    if (rc == SQLITE_OK && st) {
        keptOne->statement = st;  // its place was marked in use: no other thread reads it yet
        return rc;
    }
    if (shared) {
        DropEmpty(db, keptOne);
    } else {
        keptOne->inUse = false;
    }
    keptOne = nullptr;
    return rc;
}

void Release(sqlite3_stmt* st, KeptStatement* keptOne, bool shared) {
    if (!keptOne) {
        sqlite3_finalize(st);
        return;
    }
    // Ends its read of the database, so that no read transaction outlives the
    // call; the statement stays compiled. The bound texts were the caller's.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (!shared) {
        keptOne->inUse = false;
        return;
    }
    std::lock_guard<std::mutex> lock(keptConnections().mutex);
    keptOne->inUse = false;
}

}  // namespace

void KeepStatements(sqlite3* db) {
    if (!db) return;
    for (const auto& batch : threadBatches())
        if (batch.db == db) return;
    threadBatches().push_back(BatchStatements{db, {}});
}

void DropStatements(sqlite3* db) {
    if (!t_batches) return;
    auto& batches = *t_batches;
    for (auto it = batches.begin(); it != batches.end(); ++it) {
        if (it->db != db) continue;
        for (auto& k : it->kept)
            if (k->statement) sqlite3_finalize(k->statement);
        batches.erase(it);
        break;
    }
    if (batches.empty()) {
        delete t_batches;
        t_batches = nullptr;
    }
}

void KeepConnectionStatements(sqlite3* db) {
    if (!db) return;
    KeptConnections& all = keptConnections();
    std::lock_guard<std::mutex> lock(all.mutex);
    if (!FindConnection(all, db)) all.connections.push_back(ConnectionStatements{db, {}});
}

void ForgetConnectionStatements(sqlite3* db) {
    if (!db) return;
    KeptConnections& all = keptConnections();
    std::lock_guard<std::mutex> lock(all.mutex);
    auto& list = all.connections;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->db != db) continue;
        for (auto& k : it->kept) sqlite3_finalize(k->statement);
        list.erase(it);
        return;
    }
}

bool OnlyIdleKeptStatements(sqlite3* db) {
    KeptConnections& all = keptConnections();
    std::lock_guard<std::mutex> lock(all.mutex);
    const ConnectionStatements* c = FindConnection(all, db);
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st)) {
        if (!c || sqlite3_stmt_busy(st)) return false;
        const bool idleOfOurs = std::any_of(c->kept.begin(), c->kept.end(),
                                            [st](const auto& k) { return !k->inUse && k->statement == st; });
        if (!idleOfOurs) return false;
    }
    return true;
}

int Run(sqlite3* db, std::string_view sql, const std::vector<Param>& params, Result* out, bool withNames) {
    if (out) {
        out->rows.clear();
        out->names.clear();
        out->rc = SQLITE_OK;
    }
    if (!db) return SQLITE_MISUSE;
    sqlite3_stmt* st = nullptr;
    KeptStatement* keptOne = nullptr;
    bool shared = false;
    int rc = Prepare(db, sql, st, keptOne, shared);
    if (rc != SQLITE_OK || !st) {
        if (st) sqlite3_finalize(st);
        if (out) out->rc = rc == SQLITE_OK ? SQLITE_ERROR : rc;
        return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    }
    int index = 1;
    for (const Param& p : params) {
        // The values outlive the statement's use: it is reset or finalized before Run returns.
        rc = p.isInt ? sqlite3_bind_int64(st, index, p.number)
                     : sqlite3_bind_text(st, index, p.text.data(), static_cast<int>(p.text.size()),
                                         SQLITE_STATIC);
        if (rc != SQLITE_OK) break;
        ++index;
    }
    if (rc == SQLITE_OK) {
        // The columns are read once stepped: a kept statement compiled before
        // the schema changed compiles again in its first step.
        bool first = true;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW || (first && rc == SQLITE_DONE)) {
            const int columns = sqlite3_column_count(st);
            if (first && out && withNames) {
                for (int c = 0; c < columns; ++c) {
                    const char* n = sqlite3_column_name(st, c);
                    out->names.emplace_back(n ? n : "");
                }
            }
            first = false;
            if (rc == SQLITE_DONE) break;
            if (!out) continue;
            Row row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row.emplace_back(t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st, c)))
                                   : std::string());
            }
            out->rows.push_back(std::move(row));
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    Release(st, keptOne, shared);
    if (out) out->rc = rc;
    return rc;
}

int Exec(sqlite3* db, const char* sql) {
    if (!db) return SQLITE_MISUSE;
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

void LogFailure(sqlite3* db, std::string_view what, int rc) {
    std::string text(what);
    text += '-';
    text += std::to_string(rc);
    text += '-';
    text += db ? sqlite3_errmsg(db) : "no connection";
    deps::WriteLog("数据", text);
}

}  // namespace clientdb::detail
