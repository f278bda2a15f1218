#include "exec.h"

#include <memory>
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

// A statement for `sql`: a kept one (reset) when a batch of this thread runs on
// the connection (`keptOne` then names it), else a new one that Release finalizes.
int Prepare(sqlite3* db, std::string_view sql, sqlite3_stmt*& st, KeptStatement*& keptOne) {
    keptOne = FindKept(db, sql);
    if (keptOne && keptOne->inUse) keptOne = nullptr;
    if (keptOne && keptOne->statement) {
        keptOne->inUse = true;
        st = keptOne->statement;
        sqlite3_clear_bindings(st);
        return SQLITE_OK;
    }
    st = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
    if (keptOne && rc == SQLITE_OK && st) {
        keptOne->statement = st;
        keptOne->inUse = true;
    } else {
        keptOne = nullptr;
    }
    return rc;
}

void Release(sqlite3_stmt* st, KeptStatement* keptOne) {
    if (!keptOne) {
        sqlite3_finalize(st);
        return;
    }
    sqlite3_reset(st);  // ends its read of the database; the statement stays compiled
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

int Run(sqlite3* db, std::string_view sql, const std::vector<Param>& params, Result* out, bool withNames) {
    if (out) {
        out->rows.clear();
        out->names.clear();
        out->rc = SQLITE_OK;
    }
    if (!db) return SQLITE_MISUSE;
    sqlite3_stmt* st = nullptr;
    KeptStatement* keptOne = nullptr;
    int rc = Prepare(db, sql, st, keptOne);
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
        const int columns = sqlite3_column_count(st);
        if (out && withNames) {
            for (int c = 0; c < columns; ++c) {
                const char* n = sqlite3_column_name(st, c);
                out->names.emplace_back(n ? n : "");
            }
        }
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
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
    Release(st, keptOne);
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
