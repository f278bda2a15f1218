#pragma once

#include <string>
#include <string_view>

#include "clientdb/client_db.h"
#include "deps.h"
#include "exec.h"

namespace clientdb {

// Holds the store mutex for one operation. A mutex that cannot be had in time
// fails the operation (with a log line) rather than letting it run unguarded.
class CClientDb::Guard {
public:
    Guard(CClientDb& db, std::string_view op) : db_(db), ok_(db.Lock()) {
        if (!ok_) deps::WriteLog("数据", std::string(op) + "-数据锁等待超时");
    }
    ~Guard() {
        if (ok_) db_.Unlock();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    explicit operator bool() const { return ok_; }

private:
    CClientDb& db_;
    bool ok_;
};

namespace detail {

// A transaction on one connection: rolled back unless committed. Inside a
// caller's batch it is a savepoint of the batch's transaction.
class Transaction {
public:
    explicit Transaction(sqlite3* db)
        : db_(db),
          nested_(db && !sqlite3_get_autocommit(db)),
          rc_(Exec(db, nested_ ? "savepoint clientdb_step" : "begin immediate")) {}
    ~Transaction() {
        if (rc_ == SQLITE_OK && !done_) undo();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    int begun() const { return rc_; }
    int commit() {
        done_ = true;
        const int rc = Exec(db_, nested_ ? "release clientdb_step" : "commit");
        if (rc != SQLITE_OK) undo();
        return rc;
    }

private:
    void undo() {
        if (nested_) {
            Exec(db_, "rollback to clientdb_step");
            Exec(db_, "release clientdb_step");
        } else {
            Exec(db_, "rollback");
        }
    }
    sqlite3* db_;
    bool nested_;
    int rc_;
    bool done_ = false;
};

// Cuts a GBK text to at most `width` bytes without splitting a character.
std::string CutGbk(std::string_view text, std::size_t width);
// Blanks trimmed from both ends.
std::string Trim(std::string_view text);
// The text as a decimal number as atoi reads it: blanks skipped, stops at the
// first non-digit, 0 when there is no digit.
long ReadDecimal(std::string_view text);

}  // namespace detail
}  // namespace clientdb

namespace clientdb::detail {

// The write result: 0 when SQLite ran the statement, else -1 and a log line.
inline int WriteResult(sqlite3* db, int rc, std::string_view op) {
    if (rc == SQLITE_OK) return 0;
    LogFailure(db, op, rc);
    return -1;
}

// The "SQLite code" result: the code itself, with a log line when it failed.
inline int CodeResult(sqlite3* db, int rc, std::string_view op) {
    if (rc != SQLITE_OK) LogFailure(db, op, rc);
    return rc;
}

// '%' text '%' for the contains-searches, whose users may type wildcards.
inline std::string Wild(std::string_view text) {
    std::string s = "%";
    s.append(text).append("%");
    return s;
}

// A "contains" pattern in which the text's own "%", "_" and "\\" stand for
// themselves (with `escape '\\'` in the statement).
inline std::string LiteralWild(std::string_view text) {
    std::string s = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') s.push_back('\\');
        s.push_back(c);
    }
    s.push_back('%');
    return s;
}

// Runs a one-column select and leaves the value of the last row in `out`
// (unchanged when there is no row or the statement fails); SQLite's code.
inline int LastValue(sqlite3* db, std::string_view sql, std::initializer_list<Param> params, std::string& out,
                     std::string_view op) {
    Result r;
    Run(db, sql, params, &r);
    if (r.rc == SQLITE_OK && !r.rows.empty()) out = r.rows.back()[0];
    return CodeResult(db, r.rc, op);
}

// Runs a one-column select and sets `out` to its values, each after a '|'
// (unchanged when the statement fails); SQLite's code.
inline int JoinedColumn(sqlite3* db, std::string_view sql, std::initializer_list<Param> params,
                        std::string& out, std::string_view op) {
    Result r;
    Run(db, sql, params, &r);
    if (r.rc == SQLITE_OK) {
        out.clear();
        for (const auto& row : r.rows) out.append("|").append(row[0]);
    }
    return CodeResult(db, r.rc, op);
}

// Replaces a table by what the staging table sfkrgltm holds, as a whole or not
// at all: the table emptied, `fill` run, the staging table emptied.
inline int ReplaceFromStaging(sqlite3* db, const char* table, const char* fill) {
    Transaction tx(db);
    int rc = tx.begun();
    if (rc == SQLITE_OK) rc = Run(db, std::string("delete from ") + table, {});
    if (rc == SQLITE_OK) rc = Run(db, fill, {});
    if (rc == SQLITE_OK) rc = Run(db, "delete from sfkrgltm", {});
    if (rc == SQLITE_OK) rc = tx.commit();
    return rc;
}

}  // namespace clientdb::detail
