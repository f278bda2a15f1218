#pragma once

// A small object layer over SQLite: a database, a prepared statement, a query
// cursor, a table result and the exception they throw.

#include <string>

#include "clientdb/sqlite.h"

namespace clientdb {

inline constexpr int CPPSQLITE_ERROR = 1000;  // the layer's own errors

class CppSQLite3Exception {
public:
    // With `freeText`, `text` came from SQLite and is released here.
    CppSQLite3Exception(int code, const char* text, bool freeText = false);
    CppSQLite3Exception(const CppSQLite3Exception&) = default;
    CppSQLite3Exception& operator=(const CppSQLite3Exception&) = default;
    virtual ~CppSQLite3Exception() = default;

    int errorCode() const { return code_; }
    const char* errorMessage() const { return message_.c_str(); }
    // "SQLITE_OK" ... "SQLITE_DONE", "CPPSQLITE_ERROR", "UNKNOWN_ERROR".
    static const char* errorCodeAsString(int code);

private:
    int code_;
    std::string message_;
};

class CppSQLite3Query {
public:
    CppSQLite3Query() = default;
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* stmt, bool eof, bool ownStmt);
    CppSQLite3Query(CppSQLite3Query& other);  // moves the statement
    CppSQLite3Query(CppSQLite3Query&& other) noexcept : CppSQLite3Query(other) {}
    CppSQLite3Query& operator=(CppSQLite3Query& other);
    CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept { return *this = other; }
    virtual ~CppSQLite3Query();

    int numFields() const { return columns_; }
    bool eof() const;
    void nextRow();
    void finalize();
    const unsigned char* getBlobField(int column, int& length) const;
    const char* getStringField(int column, const char* nullValue = "") const;

private:
    void checkStmt() const;
    void checkIndex(int column) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool eof_ = true;
    int columns_ = 0;
    bool ownStmt_ = false;
};

class CppSQLite3Statement {
public:
    CppSQLite3Statement() = default;
    CppSQLite3Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    CppSQLite3Statement(CppSQLite3Statement& other);  // moves the statement
    CppSQLite3Statement(CppSQLite3Statement&& other) noexcept : CppSQLite3Statement(other) {}
    CppSQLite3Statement& operator=(CppSQLite3Statement& other);
    CppSQLite3Statement& operator=(CppSQLite3Statement&& other) noexcept { return *this = other; }
    virtual ~CppSQLite3Statement();

    int execDML();
    CppSQLite3Query execQuery();
    void bind(int param, const char* value);
    void bind(int param, const unsigned char* blob, int length);
    void reset();
    void finalize();

private:
    void checkDB() const;
    void checkStmt() const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

class CppSQLite3Table {
public:
    CppSQLite3Table() = default;
    CppSQLite3Table(char** results, int rows, int columns)
        : results_(results), rows_(rows), columns_(columns) {}
    CppSQLite3Table(CppSQLite3Table& other);  // moves the cells
    CppSQLite3Table& operator=(CppSQLite3Table& other);
    virtual ~CppSQLite3Table();

    int numFields() const { return columns_; }
    int numRows() const { return rows_; }
    void setRow(int row);
    const char* getStringField(int column, const char* nullValue = "") const;

private:
    char** results_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
    int current_ = 0;
};

class CppSQLite3DB {
public:
    CppSQLite3DB() = default;
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;
    virtual ~CppSQLite3DB();

    void open(const char* utf8Path);
    void close();
    CppSQLite3Statement compileStatement(const char* sql);
    CppSQLite3Table getTable(const char* sql);
    void setBusyTimeout(int ms);

private:
    void checkDB() const;

    sqlite3* db_ = nullptr;
    int busyTimeoutMs_ = 60000;
};

}  // namespace clientdb

using clientdb::CppSQLite3DB;
using clientdb::CppSQLite3Exception;
using clientdb::CppSQLite3Query;
using clientdb::CppSQLite3Statement;
using clientdb::CppSQLite3Table;
