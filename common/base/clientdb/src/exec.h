#pragma once

// Running one statement with bound values and collecting its rows as texts.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "clientdb/sqlite.h"

namespace clientdb {
struct OrderTextIndex;
}

namespace clientdb::detail {

// A value to bind: a text (GBK or UTF-8 bytes as they are) or an integer.
struct Param {
    Param(std::string_view t) : text(t) {}          // NOLINT: values convert
    Param(const std::string& t) : text(t) {}        // NOLINT
    Param(const char* t) : text(t) {}               // NOLINT
    Param(int v) : isInt(true), number(v) {}        // NOLINT
    Param(long v) : isInt(true), number(v) {}       // NOLINT
    Param(long long v) : isInt(true), number(v) {}  // NOLINT
    std::string_view text;
    bool isInt = false;
    std::int64_t number = 0;
};

using Row = std::vector<std::string>;

struct Result {
    int rc = SQLITE_OK;              // SQLITE_OK when the statement ran to its end
    std::vector<Row> rows;           // NULL reads as the empty text
    std::vector<std::string> names;  // column names, when asked for
};

// Prepares `sql`, binds the values in order, steps to the end. With `out`, the
// rows are collected. Returns SQLITE_OK or the code SQLite refused with.
int Run(sqlite3* db, std::string_view sql, const std::vector<Param>& params, Result* out = nullptr,
        bool withNames = false);
inline int Run(sqlite3* db, std::string_view sql, std::initializer_list<Param> params,
               Result* out = nullptr) {
    return Run(db, sql, std::vector<Param>(params), out);
}

// While a batch runs on a connection, the statements that its thread runs are
// prepared once per SQL text and reused (reset and rebound) until the batch
// drops them, on the same thread: a batch of 20,000 rows otherwise spends most of
// its time compiling the same insert. Other threads and connections prepare as always.
void KeepStatements(sqlite3* db);
void DropStatements(sqlite3* db);

// A connection kept from open to open (the store's own) keeps the statements
// run on it between calls, a few dozen by the last use, each reset after its
// call: a page of the order list otherwise spends up to half its time
// compiling the same few queries. Batches on it use these too. Forget them
// before the connection closes: SQLite will not close a connection with
// statements left.
void KeepConnectionStatements(sqlite3* db);
void ForgetConnectionStatements(sqlite3* db);
// True when every statement on the connection is a kept one not running now:
// the connection is then as a fresh one to its next user.
bool OnlyIdleKeptStatements(sqlite3* db);

// Statements that change nothing but must succeed together.
int Exec(sqlite3* db, const char* sql);

// How many times this process made an order list's index of texts (for tests
// and benches: the index is made again only when the orders changed).
std::uint64_t OrderIndexBuilds();

// What a closed connection kept of the order views (one file's at a time, for
// the process), taken back by the next connection on the same file: a list
// shown again after the store was closed reads only what changed meanwhile.
void KeepOrderViews(const std::string& path, std::uint64_t fileId, std::shared_ptr<OrderTextIndex> views);
std::shared_ptr<OrderTextIndex> TakeOrderViews(const std::string& path, std::uint64_t fileId);

// One log line for a statement SQLite refused: "<what>-<code>-<message>".
void LogFailure(sqlite3* db, std::string_view what, int rc);

}  // namespace clientdb::detail
