#include "txncore/local_param_db.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/owner_only_store.h"
#include "platform/text.h"
#include "txncore/log_mask.h"

namespace txncore {
namespace {

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

Stmt prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (!db || sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return nullptr;
    return Stmt(s);
}

bool bindAll(sqlite3_stmt* s, std::initializer_list<const char*> values) {
    int i = 1;
    for (const char* v : values)
        if (sqlite3_bind_text(s, i++, v ? v : "", -1, SQLITE_TRANSIENT) != SQLITE_OK) return false;
    return true;
}

// Runs a statement without rows; true when it completed.
bool run(sqlite3* db, const char* sql, std::initializer_list<const char*> values) {
    Stmt s = prepare(db, sql);
    if (!s || !bindAll(s.get(), values)) return false;
    return sqlite3_step(s.get()) == SQLITE_DONE;
}

std::tm localTm(std::chrono::system_clock::time_point t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

constexpr int kBusyWaitMs = 5000;

}  // namespace

CLocalParamDb::CLocalParamDb(StoreForm form)
    : form_(form), clock_([] { return std::chrono::system_clock::now(); }) {}

CLocalParamDb::~CLocalParamDb() {
    (void)Close();
}

int CLocalParamDb::Open(const std::string& pathUtf8) {
    (void)Close();
    // Key blocks and working keys live here: never readable by another account.
    (void)platform::KeepStoreOwnerOnly(pathUtf8);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(pathUtf8.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return -2;
    }
    db_ = db;
    // The payment core, the terminal link and the cashier control write the same
    // file: wait for another writer instead of losing the row.
    (void)sqlite3_busy_timeout(db_, kBusyWaitMs);
    // Logging and parameter writes do not wait for the disk, yet a power cut must
    // not damage the store (without syncs a rollback journal can): with a
    // write-ahead log every row is one append, synced only when the log is
    // folded into the file. Every program that opens these files links
    // SQLCipher, which keeps such logs. A card result is synced by itself.
    (void)sqlite3_exec(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
    // A table that exists already makes its creation fail harmlessly.
    (void)sqlite3_exec(db_, "CREATE TABLE Log(date TEXT,time TEXT,event TEXT,Information TEXT);", nullptr,
                       nullptr, nullptr);
    if (form_ == StoreForm::PaymentCore)
        (void)sqlite3_exec(db_, "CREATE TABLE Log2(date TEXT,time TEXT,event TEXT,Information TEXT);",
                           nullptr, nullptr, nullptr);
    (void)sqlite3_exec(db_, "CREATE TABLE Ter_information(Param_name TEXT,Param_type TEXT,Param_val TEXT);",
                       nullptr, nullptr, nullptr);
    if (form_ == StoreForm::PaymentCore)
        (void)sqlite3_exec(
            db_,
            "CREATE TABLE ICTransResult(date TEXT,time TEXT,orderno TEXT,result TEXT,Information "
            "TEXT);",
            nullptr, nullptr, nullptr);
    return 0;
}

int CLocalParamDb::Close() {
    if (!db_) return 0;
    (void)FlushLog();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return 1;
}

int CLocalParamDb::getParam(const char* table, const char* name, char* out, int cap) {
    const std::string sql = std::string("SELECT Param_val FROM ") + table + " WHERE Param_name=?;";
    Stmt s = prepare(db_, sql.c_str());
    if (!s || !bindAll(s.get(), {name})) return -1;
    bool found = false;
    std::string value;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {  // the last row read wins
        found = true;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        value.assign(text ? text : "", text ? static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 0)) : 0);
    }
    if (rc != SQLITE_DONE) return -1;
    if (!found) return -2;
    if (value.size() > static_cast<std::size_t>(kStoreValueMax) || cap < 0 ||
        value.size() > static_cast<std::size_t>(cap))
        return -3;
    if (!value.empty()) {
        if (!out) return -3;
        std::memcpy(out, value.data(), value.size());
    }
    return 0;
}

int CLocalParamDb::setParam(const char* table, const char* name, const char* value) {
    const std::string look = std::string("SELECT count(*) FROM ") + table + " WHERE Param_name=?;";
    Stmt s = prepare(db_, look.c_str());
    if (!s || !bindAll(s.get(), {name}) || sqlite3_step(s.get()) != SQLITE_ROW) return -1;
    const bool exists = sqlite3_column_int(s.get(), 0) > 0;
    s.reset();
    if (!exists) {
        const std::string ins =
            std::string("INSERT INTO ") + table + "(Param_name,Param_type,Param_val) VALUES(?,'N',?);";
        return run(db_, ins.c_str(), {name, value}) ? 0 : -3;
    }
    const std::string upd = std::string("UPDATE ") + table + " SET Param_val=? WHERE Param_name=?;";
    return run(db_, upd.c_str(), {value, name}) ? 0 : -2;
}

int CLocalParamDb::withQueuedLog(const std::function<int()>& write) {
    std::lock_guard<std::mutex> l(queueLock_);
    if (queued_.empty() || !db_) return write();
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) return write();
    bool ok = true;
    for (const QueuedLog& q : queued_) ok = ok && insertLog(dateText(q.at), timeText(q.at), q.event, q.information);
    const int r = write();
    if (ok && sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK) {
        queued_.clear();
        return r;
    }
    // The rows stay queued for the next write; the caller's own write is done alone.
    (void)sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    return write();
}

int CLocalParamDb::GetTerParam(const char* name, char* out, int cap) {
    return getParam("Ter_information", name, out, cap);
}
int CLocalParamDb::GetEnvParam(const char* name, char* out, int cap) {
    return getParam("Env_info", name, out, cap);
}
int CLocalParamDb::SetTerParam(const char* name, const char* value) {
    return withQueuedLog([&] { return setParam("Ter_information", name, value); });
}
int CLocalParamDb::SetEnvParam(const char* name, const char* value) {
    return withQueuedLog([&] { return setParam("Env_info", name, value); });
}

namespace {

// Two digits of 0-99 at `out`.
char* twoDigits(int v, char* out) {
    out[0] = static_cast<char>('0' + v / 10);
    out[1] = static_cast<char>('0' + v % 10);
    return out + 2;
}

}  // namespace

// Written by hand: every log line takes a date and a time, and the format
// functions cost more than the rest of queueing the line.
std::string CLocalParamDb::dateText(std::chrono::system_clock::time_point t) const {
    const std::tm tm = localTm(t);
    const int year = tm.tm_year + 1900;
    char text[32];
    if (year < 1000 || year > 9999) {
        std::snprintf(text, sizeof text, "%4d-%02d-%02d", year, tm.tm_mon + 1, tm.tm_mday);
        return text;
    }
    char* p = twoDigits(year / 100, text);
    p = twoDigits(year % 100, p);
    *p++ = '-';
    p = twoDigits(tm.tm_mon + 1, p);
    *p++ = '-';
    p = twoDigits(tm.tm_mday, p);
    return std::string(text, p);
}

std::string CLocalParamDb::timeText(std::chrono::system_clock::time_point t) const {
    const std::tm tm = localTm(t);
    const auto ms =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000);
    char text[32];
    if (ms < 0) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
        return text;
    }
    char* p = twoDigits(tm.tm_hour, text);
    *p++ = ':';
    p = twoDigits(tm.tm_min, p);
    *p++ = ':';
    p = twoDigits(tm.tm_sec, p);
    *p++ = '.';
    // As "%02d": at least two digits.
    if (ms >= 100) *p++ = static_cast<char>('0' + ms / 100);
    p = twoDigits(ms % 100, p);
    return std::string(text, p);
}

bool CLocalParamDb::insertLog(const std::string& date, const std::string& time, const std::string& event,
                              const std::string& information) {
    const char* sql = form_ == StoreForm::PaymentCore
                          ? "INSERT INTO Log2(date,time,event,Information) VALUES(?,?,?,?);"
                          : "INSERT INTO Log(date,time,event,Information) VALUES(?,?,?,?);";
    return run(db_, sql, {date.c_str(), time.c_str(), event.c_str(), information.c_str()});
}

int CLocalParamDb::AddLog(const char* event, const char* information) {
    const auto now = clock_();
    const std::string date = dateText(now), time = timeText(now);
    // Whatever a caller hands over, no card number, track or key is kept in the clear.
    const std::string ev = MaskSecrets(event ? event : ""),
                      info = MaskSecrets(information ? information : "");
    return withQueuedLog([&] { return insertLog(date, time, ev, info) ? 0 : -3; });
}

void CLocalParamDb::QueueLog(const char* event, const char* information) {
    if (!db_) return;  // as AddLog: a closed store keeps nothing
    QueuedLog q{clock_(), MaskSecrets(event ? event : ""), MaskSecrets(information ? information : "")};
    std::lock_guard<std::mutex> l(queueLock_);
    queued_.push_back(std::move(q));
}

int CLocalParamDb::FlushLog() {
    (void)withQueuedLog([] { return 0; });
    std::lock_guard<std::mutex> l(queueLock_);
    return queued_.empty() ? 0 : -3;
}

int CLocalParamDb::PurgeLog(int days) {
    char cut[16];
    (void)DateDaysAgo(days, cut);
    const char* sql =
        form_ == StoreForm::PaymentCore ? "DELETE FROM Log2 WHERE date<?;" : "DELETE FROM Log WHERE date<?;";
    return withQueuedLog([&] { return run(db_, sql, {cut}) ? 0 : -4; });
}

int CLocalParamDb::AddIcResult(const char* orderNo, const char* result, const char* information) {
    const auto now = clock_();
    const std::string date = dateText(now), time = timeText(now);
    const std::string o = AnsiToUtf8(orderNo ? orderNo : ""), r = AnsiToUtf8(result ? result : ""),
                      i = MaskSecrets(AnsiToUtf8(information ? information : ""));
    // A payment's outcome survives a power cut: this commit syncs the log.
    (void)sqlite3_exec(db_, "PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
    const int stored = withQueuedLog([&] {
        return run(db_, "INSERT INTO ICTransResult(date,time,orderno,result,Information) VALUES(?,?,?,?,?);",
                   {date.c_str(), time.c_str(), o.c_str(), r.c_str(), i.c_str()})
                   ? 0
                   : -3;
    });
    (void)sqlite3_exec(db_, "PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
    return stored;
}

int CLocalParamDb::FindCardType(const char* cardNo, char* out, int cap) {
    Stmt s = prepare(db_, "SELECT card_type FROM t_card_bin WHERE issue_data=?;");
    if (!s || !cardNo) return -1;
    const std::string card = cardNo;
    for (std::size_t k = 10; k >= 3; --k) {
        const std::string prefix = card.substr(0, k);
        sqlite3_reset(s.get());
        if (sqlite3_bind_text(s.get(), 1, prefix.c_str(), -1, SQLITE_TRANSIENT) != SQLITE_OK) return -1;
        const int rc = sqlite3_step(s.get());
        if (rc == SQLITE_DONE) continue;
        if (rc != SQLITE_ROW) return -1;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        const std::size_t n = text ? static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 0)) : 0;
        if (n > static_cast<std::size_t>(kStoreValueMax) || cap < 0 || n > static_cast<std::size_t>(cap))
            return -3;
        if (n) {
            if (!out) return -3;
            std::memcpy(out, text, n);
        }
        return 0;
    }
    return -2;
}

int CLocalParamDb::DateDaysAgo(int days, char* out) const {
    const std::string d = dateText(clock_() - std::chrono::seconds(static_cast<long long>(days) * 86400));
    if (out) std::memcpy(out, d.c_str(), d.size() + 1);
    return 1;
}

std::string CLocalParamDb::AnsiToUtf8(const std::string& gbk) {
    return platform::GbkToUtf8(gbk).text;
}

}  // namespace txncore
