#include "clientdb/client_db.h"


#include <cstdint>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "clientdb/sqlite.h"
#include "platform/file_status.h"
#include "platform/owner_only_store.h"
#include "platform/process.h"
#include "gbk_like.h"
#include "store_guard.h"

namespace clientdb {

using detail::Param;
using detail::Result;
using detail::Run;

namespace {

constexpr const char* kPaymentStoreFile = "brisko.sqlite";  // the payment modules' store

constexpr const char* kCreateBugInfo =
    "create table buginfo(date char(10),time char(10),type char(10),action char(10),remark varchar(100)) ;";
constexpr const char* kCreateProcureOrders =
    "create table bhxorderinfo(orderno char(20) primary key,amount char(12),rate char(12),allmoney "
    "varchar(10),"
    "cgsname varchar(100),paystatus char(2),clearstatues char(2),orderstatues char(2),ordertime datetime,"
    "payman varchar(50),paycc char(20),paybankid varchar(20),paybank varchar(100),revman varchar(50),"
    "revcc char(20),recbankid varchar(20),revccbank varchar(100),ordertype char(2),remitter varchar(50),"
    "username char(30),invoice varchar(100),note varchar(100),usefull varchar(100),cgsaddr varchar(200),"
    "cgstel varchar(30),cgsmanage varchar(20),cgscymerch char(16));";

// "select count(*)" style statements: the first column of the last row.
long CountOf(const Result& r) {
    if (r.rc != SQLITE_OK || r.rows.empty() || r.rows.back().empty()) return 0;
    return detail::ReadDecimal(r.rows.back()[0]);
}

// The caller has checked that the file is there; CREATE lets an attached
// database be made beside it.
int OpenExisting(const std::string& utf8Path, sqlite3** db) {
    *db = nullptr;
    const int rc = sqlite3_open_v2(utf8Path.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK && *db) {
        sqlite3_close(*db);
        *db = nullptr;
    }
    return rc;
}

// Every program that opens client.db links SQLCipher, which keeps a
// write-ahead log: a commit is one append and one sync of the log instead of a
// journal made, synced and removed. The mode stays with the file (a no-op once
// set; an encrypted file not yet made plain refuses it harmlessly).
void UseWriteAheadLog(sqlite3* db) {
    (void)detail::Exec(db, "PRAGMA journal_mode=WAL;");
    (void)detail::Exec(db, "PRAGMA synchronous=FULL;");
}

// Makes a finished file durable through SQLite's own file layer (one sync).
int SyncWholeFile(const std::string& utf8Path) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs) return SQLITE_ERROR;
    std::vector<char> space(static_cast<std::size_t>(vfs->szOsFile));
    auto* file = reinterpret_cast<sqlite3_file*>(space.data());
    int flags = 0;
    int rc = vfs->xOpen(vfs, utf8Path.c_str(), file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE, &flags);
    if (rc != SQLITE_OK) return rc;
    rc = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
    const int closed = file->pMethods->xClose(file);
    return rc == SQLITE_OK ? closed : rc;
}

// A connection opened with `key` reads the file: the file is keyed so.
int Readable(sqlite3* db) {
    return Run(db, "select count(*) from sqlite_master;", {});
}

// The callers open and close client.db per operation. The last connection to
// close a logged store checkpoints the log into the file (two syncs) and
// removes it, so every operation paid three syncs where its commit needs one.
// One idle connection per store file, kept for the life of the process, holds
// the file's shared lock: other connections then close without a checkpoint,
// and the log is folded in by SQLite's own checkpoint once it has grown, or
// when the process ends. Commits stay synced in the log.
// A connection its user closes is kept too, for the next open of the same
// file: a fresh one reads and parses the whole schema again (about a
// millisecond each, and a log-in opens the store a dozen times).
// A connection of the store's, with the statements it kept.
int CloseKept(sqlite3* db) {
    detail::ForgetConnectionStatements(db);
    return sqlite3_close(db);
}

class LogKeeper {
public:
    // The file's identity as the layer gives it; 0: no such file.
    using Id = std::uint64_t;
    // Never destroyed: what runs at exit after the closer (a flush of queued
    // rows) still opens the store, then without a kept connection.
    static LogKeeper& Instance() {
        static LogKeeper* keeper = new LogKeeper;
        static Closer closer{*keeper};
        return *keeper;
    }
    // Before a connection opens `path`: drops a kept connection whose file was
    // replaced since (it would close on a file no longer there).
    void BeforeOpen(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Ours()) return;
        const auto id = FileId(path);
        // The users' connections first: a kept one closing last folds the log.
        for (auto* list : {&idle_, &kept_})
            for (auto it = list->begin(); it != list->end();) {
                const bool replaced = it->path == path ? it->id != id : false;
                const bool gone = it->path != path && FileId(it->path) == 0;
                if (replaced || gone) {
                    CloseKept(it->db);
                    it = list->erase(it);
                } else {
                    ++it;
                }
            }
    }
    // A connection a user closed on `path` (checked by BeforeOpen), or null.
    sqlite3* TakeIdle(const std::string& path, Id& id) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Ours() || ended_) return nullptr;
        for (auto it = idle_.begin(); it != idle_.end(); ++it)
            if (it->path == path) {
                sqlite3* db = it->db;
                id = it->id;
                idle_.erase(it);
                return db;
            }
        return nullptr;
    }
    // Keeps a user's closed connection when it is as a fresh one would be:
    // no transaction, no statement but its own idle kept ones, still on the
    // file at `path`.
    bool GiveIdle(const std::string& path, Id id, sqlite3* db) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Ours() || ended_ || id == 0 || path.empty()) return false;
        if (!sqlite3_get_autocommit(db) || !detail::OnlyIdleKeptStatements(db)) return false;
        if (FileId(path) != id) return false;
        std::size_t onPath = 0;
        for (const auto& k : idle_) onPath += k.path == path;
        if (onPath >= kIdlePerFile) return false;
        idle_.push_back({path, id, db});
        return true;
    }
    // After a connection opened `path` in the logged mode.
    void Keep(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Ours() || ended_) return;
        for (const auto& k : kept_)
            if (k.path == path) return;
        const auto id = FileId(path);
        if (id == 0) return;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return;
        }
        sqlite3_key(db, nullptr, 0);
        Result mode;
        // A read opens the log and leaves the shared lock held.
        if (Readable(db) != SQLITE_OK || Run(db, "PRAGMA journal_mode;", {}, &mode) != SQLITE_OK ||
            mode.rows.empty() || mode.rows[0].empty() || mode.rows[0][0] != "wal") {
            sqlite3_close(db);
            return;
        }
        kept_.push_back({path, id, db});
    }
    // Before the file at `path` is replaced in this process.
    void Release(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Ours()) return;
        for (auto* list : {&idle_, &kept_})
            for (auto it = list->begin(); it != list->end();) {
                if (it->path == path) {
                    CloseKept(it->db);
                    it = list->erase(it);
                } else {
                    ++it;
                }
            }
    }

    static Id FileId(const std::string& path) {
        const auto status = platform::GetFileStatus(path);
        return status ? status->identity : 0;
    }

private:
    // Two threads of one process seldom use one store at once.
    static constexpr std::size_t kIdlePerFile = 2;
    struct Kept {
        std::string path;
        Id id;
        sqlite3* db;
    };
    // At exit (or when the library unloads) the kept connections close, the
    // last of each file folding the log in.
    struct Closer {
        LogKeeper& keeper;
        ~Closer() {
            std::lock_guard<std::mutex> lock(keeper.mutex_);
            keeper.ended_ = true;
            if (!keeper.Ours()) return;
            for (auto* list : {&keeper.idle_, &keeper.kept_}) {
                for (auto& k : *list) CloseKept(k.db);
                list->clear();
            }
        }
    };
    LogKeeper() : pid_(platform::CurrentProcessId()) {}
    // A forked child inherits the connections but not their locks: it leaves them alone.
    bool Ours() const { return platform::CurrentProcessId() == pid_; }

    std::mutex mutex_;
    std::vector<Kept> kept_;
    std::vector<Kept> idle_;  // users' closed connections
    int pid_;
    bool ended_ = false;
};

}  // namespace

namespace detail {

std::string CutGbk(std::string_view text, std::size_t width) {
    if (text.size() <= width) return std::string(text);
    std::size_t i = 0;
    while (i < width) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t step = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
        if (i + step > width) break;
        i += step;
    }
    return std::string(text.substr(0, i));
}

std::string Trim(std::string_view text) {
    const auto b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const auto e = text.find_last_not_of(' ');
    return std::string(text.substr(b, e - b + 1));
}

long ReadDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (n > (2147483647L - (text[i] - '0')) / 10) break;  // stays within 32 bits
        n = n * 10 + (text[i] - '0');
    }
    return negative ? -n : n;
}

}  // namespace detail

std::string AnsiToUtf8(std::string_view text) {
    // ASCII reads the same in both (most goods numbers, prices and codes).
    bool ascii = true;
    for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(text);
    std::string out;
    if (!deps::GbkToUtf8(text, out)) return {};
    return out;
}

void Utf8ToAnsi(std::string& text) {
    std::string out;
    if (deps::Utf8ToGbk(text, out)) text = std::move(out);
}

std::string MaskCardNo(std::string_view cardno) {
    std::string s(cardno);
    const std::size_t n = s.size();
    if (n <= 4 || s == "(null)") return s;  // "(null)": the core gave no number
    const std::size_t head = n >= 13 ? 6 : 0;
    for (std::size_t i = head; i + 4 < n; ++i) s[i] = '*';
    return s;
}

CClientDb::CClientDb() = default;

CClientDb::~CClientDb() {
    Close();
}

CClientDb::CClientDb(CClientDb&& other) noexcept
    : summary_(std::move(other.summary_)),
      delivery_(std::move(other.delivery_)),
      lineRow_(std::move(other.lineRow_)),
      lines_(std::move(other.lines_)),
      totals_(std::move(other.totals_)),
      db_(std::exchange(other.db_, nullptr)),
      path_(std::move(other.path_)),
      sync_(other.sync_),
      fileId_(other.fileId_),
      lockWait_(other.lockWait_),
      orderIndex_(std::move(other.orderIndex_)) {}

CClientDb& CClientDb::operator=(CClientDb&& other) noexcept {
    if (this != &other) {
        Close();
        summary_ = std::move(other.summary_);
        delivery_ = std::move(other.delivery_);
        lineRow_ = std::move(other.lineRow_);
        lines_ = std::move(other.lines_);
        totals_ = std::move(other.totals_);
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
        sync_ = other.sync_;
        fileId_ = other.fileId_;
        lockWait_ = other.lockWait_;
        orderIndex_ = std::move(other.orderIndex_);
    }
    return *this;
}

bool CClientDb::Open(const std::string& path) {
    if (db_) Close();
    const std::string utf8 = AnsiToUtf8(path);
    // The payment store, read here too, holds keys: whoever makes it makes it owner-only.
    if (!utf8.empty() && std::filesystem::path(utf8).filename() == kPaymentStoreFile)
        (void)platform::KeepStoreOwnerOnly(utf8);
    if (!utf8.empty()) {
        LogKeeper& keeper = LogKeeper::Instance();
        keeper.BeforeOpen(utf8);
        if (sqlite3* idle = keeper.TakeIdle(utf8, fileId_)) {
            db_ = idle;
            path_ = utf8;
            sync_ = CommitSync::Durable;
            return true;
        }
    }
    sqlite3* db = nullptr;
    const int rc = utf8.empty() ? SQLITE_CANTOPEN : sqlite3_open(utf8.c_str(), &db);
    if (rc != SQLITE_OK) {
        // A failed open hands back a handle that is good for nothing: drop it,
        // so that later operations see a closed store.
        if (db) sqlite3_close(db);
        deps::DebugOutLine("failed");
        deps::WriteLog("数据", "Sqlite连接失败！");
        return false;
    }
    sqlite3_key(db, nullptr, 0);  // the file is plain since the start-up step
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    UseWriteAheadLog(db);
    detail::InstallGbkLike(db);
    detail::KeepConnectionStatements(db);
    db_ = db;
    path_ = utf8;
    sync_ = CommitSync::Durable;
    fileId_ = LogKeeper::FileId(utf8);
    LogKeeper::Instance().Keep(utf8);
    return true;
}

void CClientDb::SetCommitSync(CommitSync mode) {
    if (!db_) return;
    sync_ = mode;
    ApplyCommitSync(mode);
}

void CClientDb::ApplyCommitSync(CommitSync mode) {
    (void)detail::Exec(db_, mode == CommitSync::Durable ? "PRAGMA synchronous=FULL;" : "PRAGMA synchronous=NORMAL;");
}

int CClientDb::Close() {
    if (!db_) return SQLITE_OK;
    // An idle connection syncs every commit, as a fresh one: the one setting a
    // user may change is put back here, once, not at every open.
    const bool asFresh =
        sync_ == CommitSync::Durable || detail::Exec(db_, "PRAGMA synchronous=FULL;") == SQLITE_OK;
    const int rc = asFresh && LogKeeper::Instance().GiveIdle(path_, fileId_, db_) ? SQLITE_OK : CloseKept(db_);
    // Kept by the file's own change count, which any connection reads.
    if (orderIndex_ && fileId_ != 0) detail::KeepOrderViews(path_, fileId_, std::move(orderIndex_));
    db_ = nullptr;
    path_.clear();
    fileId_ = 0;
    // Both were read through this connection's counters.
    orderIndex_.reset();
    orderCount_ = {};
    return rc;
}

int CClientDb::GuardedStatement(const char* op, std::string_view sql,
                                std::initializer_list<detail::Param> params) {
    if (!db_) return -2;
    Guard guard(*this, op);
    if (!guard) return -1;
    return detail::CodeResult(db_, detail::Run(db_, sql, params), op);
}

bool CClientDb::Lock() {
    return deps::LockStoreMutex(lockWait_);
}

void CClientDb::Unlock() {
    deps::UnlockStoreMutex();
}

int CClientDb::RemoveShippedEncryption(const std::string& path, std::string_view key) {
    const std::string utf8 = AnsiToUtf8(path);
    std::error_code ec;
    if (utf8.empty() || !std::filesystem::is_regular_file(utf8, ec)) {
        deps::WriteLog("数据", "client.db不存在");
        return SQLITE_CANTOPEN;
    }
    Guard guard(*this, "RemoveShippedEncryption");
    if (!guard) return SQLITE_BUSY;
    // A connection this process keeps may be on a file since put in this one's place.
    LogKeeper::Instance().Release(utf8);

    sqlite3* db = nullptr;
    int rc = OpenExisting(utf8, &db);
    if (rc != SQLITE_OK) return rc;
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (Readable(db) == SQLITE_OK) return sqlite3_close(db);  // already plain
    sqlite3_close(db);

    // SQLCipher 3 will not rekey to an empty key, so the plain form is made as a
    // copy beside the file and then put in its place in one rename.
    rc = OpenExisting(utf8, &db);
    if (rc != SQLITE_OK) return rc;
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    rc = Readable(db);
    if (rc != SQLITE_OK) {
        detail::LogFailure(db, "client.db解密失败", rc);
        sqlite3_close(db);
        return rc;
    }
    const std::string plain = utf8 + ".plain";
    std::filesystem::remove(plain, ec);
    for (const char* side : {"-journal", "-wal", "-shm"}) std::filesystem::remove(plain + side, ec);
    rc = Run(db, "attach database ? as plaintext key '';", {plain});
    // The copy is a new file beside the store until its rename: it needs no
    // journal and no sync per step (not even to be marked as logged), only one
    // sync once whole (below).
    if (rc == SQLITE_OK) rc = detail::Exec(db, "PRAGMA plaintext.journal_mode=OFF; PRAGMA plaintext.synchronous=OFF;");
    if (rc == SQLITE_OK) {
        rc = Run(db, "select sqlcipher_export('plaintext');", {});
        if (rc == SQLITE_OK) {
            Result mode;
            rc = Run(db, "PRAGMA plaintext.journal_mode=WAL;", {}, &mode);
            if (rc == SQLITE_OK && (mode.rows.empty() || mode.rows[0].empty() || mode.rows[0][0] != "wal"))
                rc = SQLITE_ERROR;
        }
        const int user = rc;
        rc = Run(db, "detach database plaintext;", {});
        if (user != SQLITE_OK) rc = user;
    }
    if (rc != SQLITE_OK) detail::LogFailure(db, "client.db解密失败", rc);
    const int closed = sqlite3_close(db);
    if (rc == SQLITE_OK) rc = closed;
    // The detach folded the copy's log into it; a log left over would be lost by the rename.
    if (rc == SQLITE_OK && std::filesystem::exists(plain + "-wal", ec)) rc = SQLITE_IOERR;
    if (rc == SQLITE_OK) rc = SyncWholeFile(plain);
    if (rc == SQLITE_OK) {
        // A log and index left beside the shipped file are not the copy's.
        std::filesystem::remove(utf8 + "-wal", ec);
        std::filesystem::remove(utf8 + "-shm", ec);
        std::filesystem::rename(plain, utf8, ec);
        if (ec) {
            deps::WriteLog("数据", "client.db替换失败");
            rc = SQLITE_IOERR;
        }
    }
    if (rc != SQLITE_OK) std::filesystem::remove(plain, ec);
    return rc;
}

void CClientDb::CreateTablesIfMissing(std::string_view name) {
    if (!db_) return;
    Guard guard(*this, "CreateTablesIfMissing");
    if (!guard) return;
    Result r;
    Run(db_, "select count(*) from sqlite_master where type='table' and name=?;", {name}, &r);
    if (r.rc == SQLITE_OK && CountOf(r) == 1) {
        // The procurement list reads its pages newest first: an index keeps a
        // page step flat in the number of orders (also in files made before it).
        if (name == "bhxorderinfo")
            (void)detail::Exec(db_, "create index if not exists bhxorderinfo_time on bhxorderinfo(ordertime);");
        return;
    }
    const char* create = name == "buginfo"        ? kCreateBugInfo
                         : name == "bhxorderinfo" ? kCreateProcureOrders
                                                  : nullptr;
    if (!create) return;
    const int rc = detail::Exec(db_, create);
    if (rc != SQLITE_OK) detail::LogFailure(db_, "create table", rc);
    if (rc == SQLITE_OK && name == "bhxorderinfo")
        (void)detail::Exec(db_, "create index if not exists bhxorderinfo_time on bhxorderinfo(ordertime);");
}

int CClientDb::InsertBugInfo(std::string_view date, std::string_view time, std::string_view type,
                             std::string_view action, std::string_view remark) {
    if (!db_) return -2;
    Guard guard(*this, "InsertBugInfo");
    if (!guard) return -1;
    const int rc = Run(db_, "insert into buginfo(date,time,type,action,remark) values(?,?,?,?,?);",
                       {date, time, type, action, remark});
    if (rc == SQLITE_OK) return 0;
    deps::WriteLog("insert error", std::string(type) + "-" + std::to_string(rc) + "-" + sqlite3_errmsg(db_));
    return -1;
}

int CClientDb::CountRows(sql::Name table, const sql::Condition& condition) {
    if (!db_ || table.text().empty()) return 0;
    if (!table.valid() || !condition.valid()) return 0;
    std::string text = "select count(*) from ";
    text.append(table.text());
    if (!condition.empty()) text.append(" where ").append(condition.text());
    std::vector<Param> params(condition.values().begin(), condition.values().end());
    Guard guard(*this, "CountRows");
    if (!guard) return 0;
    Result r;
    Run(db_, text, params, &r);
    if (r.rc != SQLITE_OK) detail::LogFailure(db_, "CountRows", r.rc);
    return static_cast<int>(CountOf(r));
}

void CClientDb::SelectRow(sql::Name table, std::string& row, int index, const sql::Condition& condition) {
    row.clear();
    if (!db_ || table.text().empty() || !table.valid() || !condition.valid()) return;
    std::string text = "select * from ";
    text.append(table.text());
    std::vector<Param> params;
    if (!condition.empty()) {
        text.append(" where ").append(condition.text()).append(" limit 1;");
        params.assign(condition.values().begin(), condition.values().end());
    } else {
        text.append(" limit ?,1;");
        params.emplace_back(index);
    }
    Guard guard(*this, "SelectRow");
    if (!guard) return;
    Result r;
    Run(db_, text, params, &r, true);
    if (r.rc != SQLITE_OK || r.rows.empty()) return;
    for (std::size_t c = 0; c < r.names.size() && c < r.rows[0].size(); ++c)
        row.append(r.names[c]).append("=").append(r.rows[0][c]).append("&");
}

int CClientDb::SelectFirstRows(sql::Name table, int count, std::vector<NamedRow>& rows) {
    rows.clear();
    if (!db_ || count <= 0 || table.text().empty() || !table.valid()) return 0;
    std::string text = "select * from ";
    text.append(table.text()).append(" order by rowid limit ?;");
    Guard guard(*this, "SelectFirstRows");
    if (!guard) return 0;
    Result r;
    Run(db_, text, {count}, &r, true);
    if (r.rc != SQLITE_OK) return 0;
    for (const auto& values : r.rows) {
        NamedRow& row = rows.emplace_back();
        for (std::size_t c = 0; c < r.names.size() && c < values.size(); ++c) row.emplace_back(r.names[c], values[c]);
    }
    return static_cast<int>(rows.size());
}

std::map<std::string, std::string> CClientDb::SelectRowColumns(sql::Name table, const sql::Condition& condition) {
    std::map<std::string, std::string> row;
    if (!db_ || !table.valid() || !condition.valid() || condition.empty()) return row;
    std::string text = "select * from ";
    text.append(table.text()).append(" where ").append(condition.text()).append(" limit 1;");
    std::vector<Param> params(condition.values().begin(), condition.values().end());
    Guard guard(*this, "SelectRowColumns");
    if (!guard) return row;
    Result r;
    Run(db_, text, params, &r, true);
    if (r.rc != SQLITE_OK || r.rows.empty()) return row;
    for (std::size_t c = 0; c < r.names.size() && c < r.rows[0].size(); ++c) row[r.names[c]] = r.rows[0][c];
    return row;
}

void CClientDb::DeleteFirstRows(sql::Name table, int count) {
    if (!db_ || table.text().empty() || !table.valid()) return;
    std::string text = "delete from ";
    text.append(table.text())
        .append(" where rowid in(select rowid from ")
        .append(table.text())
        .append(" limit ?);");
    Guard guard(*this, "DeleteFirstRows");
    if (!guard) return;
    const int rc = Run(db_, text, {count});
    if (rc != SQLITE_OK) {
        deps::WriteLog("delete table error",
                       std::string(table.text()) + "-" + std::to_string(rc) + "-" + sqlite3_errmsg(db_));
        return;
    }
    deps::WriteLog("delete table buginfo succ", "");
}

int CClientDb::UpdateField(sql::Name table, sql::Name column, std::string_view value,
                           const sql::Condition& condition) {
    if (!db_) return -2;
    if (!table.valid() || !column.valid() || !condition.valid() || condition.empty()) {
        deps::WriteLog("数据", "UpdateField-参数无效");
        return -1;
    }
    std::string text = "update ";
    text.append(table.text())
        .append(" set ")
        .append(column.text())
        .append("=? where ")
        .append(condition.text())
        .append(";");
    std::vector<Param> params{Param(value)};
    params.insert(params.end(), condition.values().begin(), condition.values().end());
    Guard guard(*this, "UpdateField");
    if (!guard) return -1;
    deps::DebugOutLine(text);  // placeholders only: values stay out of the trace
    const int rc = Run(db_, text, params);
    if (rc == SQLITE_OK) return 0;
    detail::LogFailure(db_, "UpdateField", rc);
    return -1;
}

void CClientDb::GetTerminalParam(std::string_view name, std::string& value) {
    if (!db_) return;
    Guard guard(*this, "GetTerminalParam");
    if (!guard) return;
    Result r;
    Run(db_, "select  Param_val from Ter_information where Param_name=?;", {name}, &r);
    if (r.rc != SQLITE_OK) {
        detail::LogFailure(db_, "GetTerminalParam", r.rc);
        return;
    }
    for (const auto& row : r.rows) value = row[0];
}

StoreBatch::StoreBatch(CClientDb& db) : db_(db) {
    if (!db.IsOpen()) return;
    locked_ = db.Lock();
    if (!locked_) {
        deps::WriteLog("数据", "StoreBatch-数据锁等待超时");
        return;
    }
    const int rc = detail::Exec(db.handle(), "begin immediate");
    if (rc == SQLITE_OK) {
        state_ = State::Open;
        handle_ = db.handle();
        detail::KeepStatements(handle_);
    } else {
        detail::LogFailure(db.handle(), "StoreBatch", rc);
    }
}

StoreBatch::~StoreBatch() {
    detail::DropStatements(handle_);
    if (state_ == State::Open) detail::Exec(db_.handle(), "rollback");
    if (locked_) db_.Unlock();
}

int StoreBatch::Commit() {
    if (state_ != State::Open) return -1;
    state_ = State::Done;
    detail::DropStatements(handle_);  // the batch's statements end with it
    const int rc = detail::Exec(db_.handle(), "commit");
    if (rc == SQLITE_OK) return 0;
    detail::LogFailure(db_.handle(), "StoreBatch", rc);
    detail::Exec(db_.handle(), "rollback");
    return -1;
}

}  // namespace clientdb
