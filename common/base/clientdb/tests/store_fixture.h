/*
 * Builds a delivered store in a temporary folder for each test and records what the store logs.
 * SetUp makes the file, opens it and points the global host context at the fixture's own; TearDown
 * closes the store before clearing that pointer. Tests act through the store and check the result
 * with statements run directly on its connection.
 */
#pragma once

// A delivered client.db in a fresh folder, opened, with the store's log lines
// captured.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/host_context.h"
#include "clientdb/client_db.h"
#include "clientdb/sqlite.h"
#include "delivered_db.h"
#include "deps.h"
#include "testkit/temp_dir.h"

namespace clientdb::testing {

class LogCapture {
public:
    LogCapture() {
        // The hook is global and holds this object's address, so one capture may live at a time
        // and must clear the hook when it ends.
        deps::SetLogHook([this](std::string_view tag, std::string_view text) {
            std::lock_guard<std::mutex> g(m_);
            lines_.emplace_back(std::string(tag), std::string(text));
        });
    }
    ~LogCapture() { deps::SetLogHook(nullptr); }
    // Returns a copy made under the lock, so callers can walk it while other threads log.
    std::vector<std::pair<std::string, std::string>> lines() {
        std::lock_guard<std::mutex> g(m_);
        return lines_;
    }
    bool has(std::string_view tag) {
        for (const auto& l : lines())
            if (l.first == tag) return true;
        return false;
    }

private:
    std::mutex m_;
    std::vector<std::pair<std::string, std::string>> lines_;
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(fixture::MakeDeliveredDb(dbPath()), "");
        ASSERT_TRUE(db.Open(dbPath().string()));
        host.m_strMerchNo = "898440000000001";
        host.m_strAppDir = dir.str() + "/";
        g_pubdata = &host;
    }
    void TearDown() override {
        db.Close();
        g_pubdata = nullptr;
    }
    std::filesystem::path dbPath() const { return dir.path() / "client.db"; }

    // One value of a statement run directly on the file (bypassing the store).
    std::string scalar(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        std::string v = "<error>";
        if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            v = "<none>";
            if (sqlite3_step(st) == SQLITE_ROW) {
                const auto* t = sqlite3_column_text(st, 0);
                v = t ? reinterpret_cast<const char*>(t) : "<null>";
            }
        }
        sqlite3_finalize(st);
        return v;
    }
    void exec(const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db.handle(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    // Members end in reverse order: the store goes before the log capture, and the folder last.
    testkit::TempDir dir{"clientdb"};
    HostContext host;
    LogCapture log;
    CClientDb db;
};

}  // namespace clientdb::testing
