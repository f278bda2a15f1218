#pragma once

// Whether a SQLite store opens and passes its own integrity check. Header
// only: the test links whichever SQLite (or SQLCipher) its stores use.

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace testkit {

inline bool StoreIsWhole(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            ok = t && std::string(t) == "ok";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return ok;
}

}  // namespace testkit
