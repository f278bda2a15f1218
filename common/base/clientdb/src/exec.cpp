#include "exec.h"

#include "deps.h"

namespace clientdb::detail {

int Run(sqlite3* db, std::string_view sql, const std::vector<Param>& params, Result* out, bool withNames) {
    if (out) {
        out->rows.clear();
        out->names.clear();
        out->rc = SQLITE_OK;
    }
    if (!db) return SQLITE_MISUSE;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
    if (rc != SQLITE_OK || !st) {
        if (st) sqlite3_finalize(st);
        if (out) out->rc = rc == SQLITE_OK ? SQLITE_ERROR : rc;
        return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    }
    int index = 1;
    for (const Param& p : params) {
        rc = p.isInt ? sqlite3_bind_int64(st, index, p.number)
                     : sqlite3_bind_text(st, index, p.text.data(), static_cast<int>(p.text.size()),
                                         SQLITE_TRANSIENT);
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
    sqlite3_finalize(st);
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
