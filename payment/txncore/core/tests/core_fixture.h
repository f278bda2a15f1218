#pragma once

// A payment core inside the test program: the kit's stores opened in a
// temporary store folder, padlink loaded from a copy beside them.

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "core_state.h"
#include "testkit/temp_dir.h"
#include "txncore/session.h"

namespace coretest {

// One value of a store file, read with SQLite directly ("" when missing).
inline std::string StoreValue(const std::filesystem::path& file, const char* table, const char* name) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        const std::string sql = std::string("SELECT Param_val FROM ") + table + " WHERE Param_name=?;";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, name, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
                out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

inline int CountRows(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    int n = -1;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
}

class CoreFixture {
public:
    explicit CoreFixture(bool withPadlink = false) {
        txncore::detail::SetStoreDirectory(dir_.path());
        txncore::detail::OpenStores(dir_.path(), true);
        if (withPadlink) {
            std::filesystem::copy_file(std::filesystem::path(SUITE_BIN_DIR) / "padlink.so",
                                       dir_.path() / "padlink.so");
            loaded_ = txncore::detail::LoadPadlink(dir_.path(), false);
        }
    }
    ~CoreFixture() {
        txncore::detail::UnloadPadlink();
        txncore::detail::CloseStores();
        txncore::detail::SetStoreDirectory({});
    }
    const std::filesystem::path& dir() const { return dir_.path(); }
    std::filesystem::path settings() const { return dir_.path() / "Se.sqlite"; }
    std::filesystem::path terminal() const { return dir_.path() / "brisko.sqlite"; }
    int loaded() const { return loaded_; }

private:
    testkit::TempDir dir_{"txncore"};
    int loaded_ = -1;
};

}  // namespace coretest
