/*
 * Kills a process again and again while it writes two SQLite stores, then checks both files from
 * outside. The writer reports a number only after its writes have returned, and whatever was
 * reported must be found in every later round. The stores are kept between rounds, so damage from
 * an earlier kill would still show.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>

#include "testkit/kill_child.h"
#include "testkit/temp_dir.h"
#include "txncore/local_param_db.h"

namespace {

using txncore::CLocalParamDb;
using txncore::StoreForm;

// Collects the first column as a set, so order and repeats do not matter. A query that cannot be
// prepared is a test failure, not an empty answer.
std::set<std::string> Column(const std::string& path, const char* sql) {
    std::set<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* t = sqlite3_column_text(st, 0);
                out.insert(t ? reinterpret_cast<const char*>(t) : "");
            }
        else
            ADD_FAILURE() << sqlite3_errmsg(db) << ": " << sql;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// Killed at 200 moments while the payment core and the terminal link write
// their stores (parameters, log rows, card results), both stores open whole
// and keep every card result and parameter reported.
TEST(PaymentStoreKill, BothStoresStayWholeAndKeepWhatWasReported) {
    testkit::TempDir dir{"paystorekill"};
    const std::string env = (dir.path() / txncore::kEnvStoreFile).string();
    const std::string terminal = (dir.path() / txncore::kTerminalStoreFile).string();
    {
        // Creates both stores before any kill and closes them at the end of the block, so no
        // connection is open when the rounds start.
        CLocalParamDb core(StoreForm::PaymentCore), link(StoreForm::TerminalLink);
        ASSERT_EQ(core.Open(env), 0);
        ASSERT_EQ(link.Open(terminal), 0);
    }
    // Grow over all rounds, so an old row lost later is noticed too.
    std::set<std::string> results, params;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto lines = testkit::RunAndKill(
            [&](const testkit::KillReport& report) {
                // Opened anew by each round's writer, on files the last kill left behind.
                CLocalParamDb core(StoreForm::PaymentCore), link(StoreForm::TerminalLink);
                // Each failing step has its own exit code.
                if (core.Open(env) != 0 || link.Open(terminal) != 0) _exit(4);
                for (int i = 0;; ++i) {
                    // Round and step together are unique: "3-17" cannot come up in another round.
                    const std::string no = std::to_string(round) + "-" + std::to_string(i);
                    if (core.AddLog("sale", ("step " + no).c_str()) != 0) _exit(5);
                    if (core.AddIcResult(no.c_str(), "00", "paid") != 0) _exit(6);
                    if (link.SetTerParam(("P" + no).c_str(), no.c_str()) != 0) _exit(7);
                    if (link.AddLog("term", no.c_str()) != 0) _exit(8);
                    // Comes last, so a reported number stands for finished writes. A kill just
                    // before it leaves rows stored but unreported, which is why only missing rows
                    // count as errors.
                    report(no);
                }
            },
            60000, unsigned(round));
        for (const auto& no : lines) {
            results.insert(no);
            params.insert("P" + no);
        }
        // A sound database answers with the single row "ok".
        for (const auto& file : {env, terminal})
            ASSERT_EQ(Column(file, "PRAGMA integrity_check;"), std::set<std::string>{"ok"}) << file;
        const auto stored = Column(env, "select orderno from ICTransResult;");
        for (const auto& no : results) ASSERT_TRUE(stored.count(no)) << no << " lost";
        const auto names = Column(terminal, "select Param_name from Ter_information;");
        for (const auto& p : params) ASSERT_TRUE(names.count(p)) << p << " lost";
    }
    // Without this, a writer killed too early every time would pass unnoticed.
    EXPECT_FALSE(results.empty());  // some kills came after work was done
}

}  // namespace
