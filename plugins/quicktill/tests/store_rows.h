#pragma once

#include <string>

#include "clientdb/sqlite.h"

// The rows of a statement on a store file as "a|b;" texts, read beside the
// program (waiting while its diagnostic rows are written).
inline std::string StoreRows(const std::string& db, const std::string& sql) {
    sqlite3* raw = nullptr;
    std::string out;
    if (sqlite3_open(db.c_str(), &raw) == SQLITE_OK) {
        sqlite3_busy_timeout(raw, 10000);
        sqlite3_exec(
            raw, sql.c_str(),
            [](void* text, int n, char** values, char**) {
                auto& t = *static_cast<std::string*>(text);
                for (int i = 0; i < n; ++i) t += std::string(values[i] ? values[i] : "") + (i + 1 < n ? "|" : ";");
                return 0;
            },
            &out, nullptr);
    }
    sqlite3_close(raw);
    return out;
}
