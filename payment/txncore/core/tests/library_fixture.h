#pragma once

// txncore.so as the hosts use it: copied into a program folder with padlink.so,
// loaded by file name, bound by export name.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/module.h"
#include "platform/ui/app.h"
#include "testkit/temp_dir.h"

namespace libtest {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct PaySessionInit {
    char softVer[32];
    char hardVer[32];
    std::uint64_t pinEchoWindow, cardNumberWindow, messageWindow;
};

enum class Link { Real, None, Partial };

inline int ThreadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

inline void Exec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

inline std::string Value(const fs::path& file, const char* table, const char* name) {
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

inline int LogRows(const fs::path& file, const std::string& like) {
    sqlite3* db = nullptr;
    int n = -1;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM Log2 WHERE event LIKE ?;", -1, &s, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(s, 1, like.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
}

// The event log, for failure messages.
inline std::string LogText(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT time, event FROM Log2;", -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + " " +
                       reinterpret_cast<const char*>(sqlite3_column_text(s, 1)) + "\n";
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

// A program folder with txncore.so (and a padlink.so) in it.
class LoadedCore {
public:
    explicit LoadedCore(Link link = Link::Real, const std::string& sub = "prog") : dir_(root_.path() / sub) {
        // The copy's own folder has no platform libraries: they must be loaded
        // already, as in a host of the program folder.
        (void)platform::ui::IsUiThread();
        fs::create_directories(dir_);
        fs::copy_file(fs::path(SUITE_BIN_DIR) / "txncore.so", dir_ / "txncore.so");
        if (link == Link::Real) fs::copy_file(fs::path(SUITE_BIN_DIR) / "padlink.so", dir_ / "padlink.so");
        if (link == Link::Partial)
            fs::copy_file(fs::path(SUITE_TEST_DIR) / "padlink_partial.so", dir_ / "padlink.so");
        EXPECT_EQ(core_.Load(dir_ / "txncore.so"), platform::ModuleError::Ok) << core_.lastError();
    }
    ~LoadedCore() {
        if (auto release = fn<int (*)()>("Release_brisko")) release();
    }

    template <class Fn>
    Fn fn(const char* name) {
        Fn f = core_.FindAs<Fn>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    int init() {
        PaySessionInit zero;
        std::memset(&zero, 0, sizeof zero);
        return fn<int (*)(const PaySessionInit*)>("init_brisko")(&zero);
    }
    const fs::path& dir() const { return dir_; }
    const fs::path& root() const { return root_.path(); }
    fs::path settings() const { return dir_ / "Se.sqlite"; }
    fs::path terminal() const { return dir_ / "brisko.sqlite"; }
    void setEnv(const std::string& name, const std::string& value) {
        Exec(settings(), "INSERT INTO Env_info VALUES('" + name + "','N','" + value + "');");
    }
    void setTer(const std::string& name, const std::string& value) {
        Exec(terminal(), "DELETE FROM Ter_information WHERE Param_name='" + name +
                             "'; INSERT INTO Ter_information VALUES('" + name + "','N','" + value + "');");
    }

private:
    testkit::ProgramDirFixture registry_;  // the terminal settings key lives there
    // COM1 would be the machine's own silent serial port: searches skip it.
    testkit::ScopedEnv noCom1_{"SUITE_COM1", std::string()};
    testkit::TempDir root_{"txncore-lib"};
    fs::path dir_;
    platform::Module core_;
};

}  // namespace libtest
