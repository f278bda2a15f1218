#include "clientdb/cppsqlite3.h"

#include <cstdio>
#include <utility>

#include "deps.h"

namespace clientdb {
namespace {

constexpr const char* kCodeNames[] = {
    "SQLITE_OK",       "SQLITE_ERROR",   "SQLITE_INTERNAL", "SQLITE_PERM",     "SQLITE_ABORT",
    "SQLITE_BUSY",     "SQLITE_LOCKED",  "SQLITE_NOMEM",    "SQLITE_READONLY", "SQLITE_INTERRUPT",
    "SQLITE_IOERR",    "SQLITE_CORRUPT", "SQLITE_NOTFOUND", "SQLITE_FULL",     "SQLITE_CANTOPEN",
    "SQLITE_PROTOCOL", "SQLITE_EMPTY",   "SQLITE_SCHEMA",   "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
    "SQLITE_MISMATCH", "SQLITE_MISUSE",  "SQLITE_NOLFS",    "SQLITE_AUTH",     "SQLITE_FORMAT",
    "SQLITE_RANGE"};

[[noreturn]] void Throw(int code, const char* text) {
    throw CppSQLite3Exception(code, text);
}

}  // namespace

CppSQLite3Exception::CppSQLite3Exception(int code, const char* text, bool freeText) : code_(code) {
    message_ = errorCodeAsString(code);
    message_ += '[';
    message_ += std::to_string(code);
    message_ += "]: ";
    message_ += text ? text : "";
    if (freeText && text) sqlite3_free(const_cast<char*>(text));
}

const char* CppSQLite3Exception::errorCodeAsString(int code) {
    if (code >= 0 && code < static_cast<int>(sizeof kCodeNames / sizeof kCodeNames[0]))
        return kCodeNames[code];
    if (code == SQLITE_ROW) return "SQLITE_ROW";
    if (code == SQLITE_DONE) return "SQLITE_DONE";
    if (code == CPPSQLITE_ERROR) return "CPPSQLITE_ERROR";
    return "UNKNOWN_ERROR";
}

// ---- query ----

CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* stmt, bool eof, bool ownStmt)
    : db_(db), stmt_(stmt), eof_(eof), columns_(stmt ? sqlite3_column_count(stmt) : 0), ownStmt_(ownStmt) {}

CppSQLite3Query::CppSQLite3Query(CppSQLite3Query& other)
    : db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      eof_(other.eof_),
      columns_(other.columns_),
      ownStmt_(other.ownStmt_) {}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query& other) {
    if (this == &other) return *this;
    try {
        finalize();
    } catch (...) {
    }
    db_ = other.db_;
    stmt_ = std::exchange(other.stmt_, nullptr);
    eof_ = other.eof_;
    columns_ = other.columns_;
    ownStmt_ = other.ownStmt_;
    return *this;
}

CppSQLite3Query::~CppSQLite3Query() {
    try {
        finalize();
    } catch (...) {
    }
}

void CppSQLite3Query::checkStmt() const {
    if (!stmt_) Throw(CPPSQLITE_ERROR, "Null Virtual Machine pointer");
}

void CppSQLite3Query::checkIndex(int column) const {
    checkStmt();
    if (column < 0 || column > columns_ - 1) Throw(CPPSQLITE_ERROR, "Invalid field index requested");
}

bool CppSQLite3Query::eof() const {
    checkStmt();
    return eof_;
}

void CppSQLite3Query::nextRow() {
    checkStmt();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) {
        eof_ = true;
    } else if (rc != SQLITE_ROW) {
        const std::string message = sqlite3_errmsg(db_);
        if (ownStmt_)
            sqlite3_finalize(stmt_);
        else
            sqlite3_reset(stmt_);
        stmt_ = nullptr;
        Throw(rc, message.c_str());
    }
}

void CppSQLite3Query::finalize() {
    if (stmt_ && ownStmt_) {
        const int rc = sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        if (rc != SQLITE_OK) Throw(rc, sqlite3_errmsg(db_));
    }
    stmt_ = nullptr;
}

const unsigned char* CppSQLite3Query::getBlobField(int column, int& length) const {
    checkIndex(column);
    length = sqlite3_column_bytes(stmt_, column);
    return static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
}

const char* CppSQLite3Query::getStringField(int column, const char* nullValue) const {
    checkIndex(column);
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return nullValue;
    return reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
}

// ---- statement ----

CppSQLite3Statement::CppSQLite3Statement(CppSQLite3Statement& other)
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

CppSQLite3Statement& CppSQLite3Statement::operator=(CppSQLite3Statement& other) {
    if (this == &other) return *this;
    try {
        finalize();
    } catch (...) {
    }
    db_ = other.db_;
    stmt_ = std::exchange(other.stmt_, nullptr);
    return *this;
}

CppSQLite3Statement::~CppSQLite3Statement() {
    try {
        finalize();
    } catch (...) {
    }
}

void CppSQLite3Statement::checkDB() const {
    if (!db_) Throw(CPPSQLITE_ERROR, "Database not open");
}

void CppSQLite3Statement::checkStmt() const {
    if (!stmt_) Throw(CPPSQLITE_ERROR, "Null Virtual Machine pointer");
}

int CppSQLite3Statement::execDML() {
    checkDB();
    checkStmt();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) {
        const int changes = sqlite3_changes(db_);
        sqlite3_reset(stmt_);
        return changes;
    }
    sqlite3_reset(stmt_);
    Throw(rc, sqlite3_errmsg(db_));
}

CppSQLite3Query CppSQLite3Statement::execQuery() {
    checkDB();
    checkStmt();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) return CppSQLite3Query(db_, stmt_, true, false);
    if (rc == SQLITE_ROW) return CppSQLite3Query(db_, stmt_, false, false);
    sqlite3_reset(stmt_);
    Throw(rc, sqlite3_errmsg(db_));
}

void CppSQLite3Statement::bind(int param, const char* value) {
    checkStmt();
    if (sqlite3_bind_text(stmt_, param, value, -1, SQLITE_TRANSIENT) != SQLITE_OK)
        Throw(CPPSQLITE_ERROR, "Error binding string param");
}

void CppSQLite3Statement::bind(int param, const unsigned char* blob, int length) {
    checkStmt();
    if (sqlite3_bind_blob(stmt_, param, blob, length, SQLITE_TRANSIENT) != SQLITE_OK)
        Throw(CPPSQLITE_ERROR, "Error binding blob param");
}

void CppSQLite3Statement::reset() {
    if (stmt_ && sqlite3_reset(stmt_) != SQLITE_OK) Throw(sqlite3_errcode(db_), sqlite3_errmsg(db_));
}

void CppSQLite3Statement::finalize() {
    if (!stmt_) return;
    const int rc = sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    if (rc != SQLITE_OK) Throw(rc, sqlite3_errmsg(db_));
}

// ---- table ----

CppSQLite3Table::CppSQLite3Table(CppSQLite3Table& other)
    : results_(std::exchange(other.results_, nullptr)),
      rows_(other.rows_),
      columns_(other.columns_),
      current_(other.current_) {}

CppSQLite3Table& CppSQLite3Table::operator=(CppSQLite3Table& other) {
    if (this == &other) return *this;
    if (results_) sqlite3_free_table(results_);
    results_ = std::exchange(other.results_, nullptr);
    rows_ = other.rows_;
    columns_ = other.columns_;
    current_ = other.current_;
    return *this;
}

CppSQLite3Table::~CppSQLite3Table() {
    if (results_) sqlite3_free_table(results_);
}

void CppSQLite3Table::setRow(int row) {
    if (!results_) Throw(CPPSQLITE_ERROR, "Null Results pointer");
    if (row < 0 || row > rows_ - 1) Throw(CPPSQLITE_ERROR, "Invalid row index requested");
    current_ = row;
}

const char* CppSQLite3Table::getStringField(int column, const char* nullValue) const {
    if (!results_) Throw(CPPSQLITE_ERROR, "Null Results pointer");
    if (column < 0 || column > columns_ - 1) Throw(CPPSQLITE_ERROR, "Invalid field index requested");
    const char* v = results_[(current_ + 1) * columns_ + column];  // row 0 holds the names
    return v ? v : nullValue;
}

// ---- database ----

CppSQLite3DB::~CppSQLite3DB() {
    close();
}

void CppSQLite3DB::open(const char* utf8Path) {
    close();
    const int rc = sqlite3_open(utf8Path, &db_);
    if (rc != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        deps::DebugOutLine(message);
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        Throw(rc, message.c_str());
    }
    setBusyTimeout(busyTimeoutMs_);
}

void CppSQLite3DB::close() {
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

void CppSQLite3DB::checkDB() const {
    if (!db_) Throw(CPPSQLITE_ERROR, "Database not open");
}

CppSQLite3Statement CppSQLite3DB::compileStatement(const char* sql) {
    checkDB();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        if (stmt) sqlite3_finalize(stmt);
        Throw(rc, sqlite3_errmsg(db_));
    }
    return CppSQLite3Statement(db_, stmt);
}

CppSQLite3Table CppSQLite3DB::getTable(const char* sql) {
    checkDB();
    char** results = nullptr;
    int rows = 0, columns = 0;
    char* error = nullptr;
    const int rc = sqlite3_get_table(db_, sql, &results, &rows, &columns, &error);
    if (rc != SQLITE_OK) {
        if (results) sqlite3_free_table(results);
        throw CppSQLite3Exception(rc, error, true);
    }
    return CppSQLite3Table(results, rows, columns);
}

void CppSQLite3DB::setBusyTimeout(int ms) {
    busyTimeoutMs_ = ms;
    if (db_) sqlite3_busy_timeout(db_, ms);
}

}  // namespace clientdb
