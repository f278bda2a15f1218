/*
 * Runs a control inside a temporary folder and gives tests the means to drive and observe it.
 * Order() builds the caption that starts a trade, SiteRecord collects what the control asks of its
 * page, and LogRows() with HasRow() reads back what it wrote to its store. The control calls into
 * the record, so the record must outlive it.
 */
#pragma once
// A control in a folder of its own (its store and libraries there), with its
// own runtime folder for the port lock and a recorded site.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "control/tellix_ctrl.h"
#include "platform/text.h"
#include "testkit/temp_dir.h"

namespace brisko::test {

struct Navigation {
    std::string url;
    int flags;
};

// The callbacks hold a pointer to this object, so it must stay in place while a control uses them.
// The mutex lets them run on a thread other than the test's.
struct SiteRecord {
    std::mutex m;
    std::vector<Navigation> navigations;
    int invalidations = 0;
    CtrlSite site() {
        return {[this](const std::string& url, int flags) {
                    std::lock_guard<std::mutex> l(m);
                    navigations.push_back({url, flags});
                },
                [this] {
                    std::lock_guard<std::mutex> l(m);
                    ++invalidations;
                }};
    }
    // Returns a copy made under the lock, so a test can go through it while the control goes on
    // adding.
    std::vector<Navigation> seen() {
        std::lock_guard<std::mutex> l(m);
        return navigations;
    }
};

// Log rows (event, kind) of a store, GBK.
inline std::vector<std::pair<std::string, std::string>> LogRows(const std::filesystem::path& db) {
    std::vector<std::pair<std::string, std::string>> out;
    sqlite3* d = nullptr;
    // Read-only, so looking at the log never creates a store. One that cannot be opened gives an
    // empty list, just as an empty log does.
    if (sqlite3_open_v2(db.string().c_str(), &d, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(d, "SELECT event, Information FROM Log ORDER BY rowid;", -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW) {
                auto text = [&](int i) {
                    const unsigned char* t = sqlite3_column_text(s, i);
                    // Converted so that rows compare byte for byte with GBK text; a NULL column
                    // becomes an empty string.
                    return t ? platform::Utf8ToGbk(reinterpret_cast<const char*>(t)).text : std::string();
                };
                out.emplace_back(text(0), text(1));
            }
        sqlite3_finalize(s);
    }
    // Also needed after a failed open, since SQLite usually hands back a handle even then.
    sqlite3_close(d);
    return out;
}

inline bool HasRow(const std::vector<std::pair<std::string, std::string>>& rows, const std::string& event,
                   const std::string& kind) {
    for (const auto& r : rows)
        if (r.first == event && r.second == kind) return true;
    return false;
}

// The order string of 26 fields, each ended by '|'; fields replaced by index.
inline std::string Order(std::vector<std::pair<int, std::string>> changes = {}, int count = 26) {
    std::vector<std::string> f = {"123456789012345", "ORD001", "12345", "0", "127.0.0.1", "9000", "http://shop/r?",
                                  "商户一", " ", " ", "0", " ", "0021", " ", " ", " ", " ", "note", "V001", " ", " ",
                                  "MAC1", " ", " ", " ", "0"};
    for (auto& c : changes) {
        // An index past the end pads the gap with single spaces: 27 makes 28 fields. They are
        // written out only if count is raised as well.
        if (c.first >= static_cast<int>(f.size())) f.resize(c.first + 1, " ");
        f[c.first] = c.second;
    }
    std::string s;
    // A smaller count cuts the order short: 3 gives "123456789012345|ORD001|12345|".
    for (int i = 0; i < count && i < static_cast<int>(f.size()); ++i) s += f[i] + "|";
    return s;
}

// Members are destroyed in reverse order, so the folder, the environment and the record have to be
// declared before the control that uses them.
struct CtrlFixture : ::testing::Test {
    testkit::TempDir dir{"brisko_control"};
    testkit::ScopedEnv runtime{"XDG_RUNTIME_DIR", (dir.path()).string()};
    SiteRecord record;
    std::unique_ptr<CtellixCtrl> ctrl;

    void SetUp() override {
        ctrl = std::make_unique<CtellixCtrl>(record.site(), dir.path());
        ctrl->OnSetClientSite(true);
    }
    void TearDown() override { ctrl.reset(); }
    std::filesystem::path store() const { return dir.path() / "brisko.sqlite"; }
};

}  // namespace brisko::test
