// The statements a store connection keeps between calls: reused from open to
// open, never left running, following schema changes, re-entered safely,
// bounded, and finalized before the connection closes.

#include <string>
#include <thread>
#include <vector>

#include "exec.h"
#include "store_fixture.h"

namespace clientdb::testing {
namespace {

std::vector<sqlite3_stmt*> Statements(sqlite3* db) {
    std::vector<sqlite3_stmt*> all;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        all.push_back(st);
    return all;
}

int Busy(sqlite3* db) {
    int n = 0;
    for (sqlite3_stmt* st : Statements(db)) n += sqlite3_stmt_busy(st) != 0;
    return n;
}

class KeptStatements : public StoreTest {
protected:
    sqlite3* other() {
        if (!other_) sqlite3_open(dbPath().c_str(), &other_);
        return other_;
    }
    void otherExec(const char* sql) {
        ASSERT_EQ(sqlite3_exec(other(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    void TearDown() override {
        sqlite3_close(other_);
        StoreTest::TearDown();
    }
    sqlite3* other_ = nullptr;
};

TEST_F(KeptStatements, ReusedAfterReopenAndInBatchesAndHoldNoReadOfTheFile) {
    EXPECT_EQ(db.CountRows("PayCount"), 8);
    const auto kept = Statements(db.handle());
    ASSERT_EQ(kept.size(), 1u);
    db.Close();
    ASSERT_TRUE(db.Open(dbPath().string()));
    EXPECT_EQ(Statements(db.handle()), kept) << "the closed connection comes back with its statement";

    // A reader left on its snapshot would miss the other connection's row and
    // stop a full checkpoint.
    otherExec("insert into PayCount values('fresh','1','1');");
    EXPECT_EQ(db.CountRows("PayCount"), 9);
    EXPECT_EQ(Statements(db.handle()), kept) << "prepared once";
    {
        StoreBatch batch(db);  // a payout's marks run in a batch each time
        EXPECT_EQ(db.CountRows("PayCount"), 9);
        EXPECT_EQ(Statements(db.handle()), kept) << "a batch runs the connection's statements";
        EXPECT_EQ(batch.Commit(), 0);
    }
    EXPECT_EQ(Statements(db.handle()), kept);
    EXPECT_EQ(Busy(db.handle()), 0);
    EXPECT_NE(sqlite3_get_autocommit(db.handle()), 0);
    int log = -1, folded = -1;
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(other(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &folded),
              SQLITE_OK);
    EXPECT_EQ(log, 0);
}

TEST_F(KeptStatements, FollowSchemaChangesOfOtherConnections) {
    otherExec("create table kept(a);insert into kept values('x');");
    const std::string sql = "select * from kept;";
    detail::Result r;
    ASSERT_EQ(detail::Run(db.handle(), sql, {}, &r), SQLITE_OK);
    EXPECT_EQ(r.rows, (std::vector<detail::Row>{{"x"}}));
    otherExec("alter table kept add column b default 'y';");
    ASSERT_EQ(detail::Run(db.handle(), sql, {}, &r), SQLITE_OK);
    EXPECT_EQ(r.rows, (std::vector<detail::Row>{{"x", "y"}}));
    otherExec("drop table kept;");
    EXPECT_EQ(detail::Run(db.handle(), sql, {}, &r), SQLITE_ERROR);
    otherExec("create table kept(c);insert into kept values('z');");
    ASSERT_EQ(detail::Run(db.handle(), sql, {}, &r), SQLITE_OK);
    EXPECT_EQ(r.rows, (std::vector<detail::Row>{{"z"}}));
}

// sql: a function that runs the statement calling it again, on the same connection.
void Reenter(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int depth = sqlite3_value_int(argv[0]);
    if (depth == 0) return sqlite3_result_text(ctx, "end", -1, SQLITE_TRANSIENT);
    detail::Result r;
    detail::Run(sqlite3_context_db_handle(ctx), "select reenter(?);", {depth - 1}, &r);
    const std::string text =
        r.rc == SQLITE_OK && !r.rows.empty() ? std::to_string(depth) + r.rows[0][0] : "fail";
    sqlite3_result_text(ctx, text.c_str(), -1, SQLITE_TRANSIENT);
}

TEST_F(KeptStatements, AStatementRunningItselfAgainGetsItsOwn) {
    ASSERT_EQ(
        sqlite3_create_function(db.handle(), "reenter", 1, SQLITE_UTF8, nullptr, Reenter, nullptr, nullptr),
        SQLITE_OK);
    for (int round = 0; round < 2; ++round) {
        detail::Result r;
        ASSERT_EQ(detail::Run(db.handle(), "select reenter(?);", {3}, &r), SQLITE_OK);
        EXPECT_EQ(r.rows, (std::vector<detail::Row>{{"321end"}}));
    }
    EXPECT_EQ(Statements(db.handle()).size(), 1u) << "the inner runs' statements are finalized";
    EXPECT_EQ(Busy(db.handle()), 0);
}

TEST_F(KeptStatements, BoundedAndFinalizedWhenTheConnectionCloses) {
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(detail::Run(db.handle(), "select " + std::to_string(i) + ";", {}), 0);
    const auto kept = Statements(db.handle()).size();
    EXPECT_GT(kept, 10u);
    EXPECT_LT(kept, 100u);

    // The file keeps two closed connections for reuse: the third and the one
    // whose file was replaced really close, and must not fail on their statements.
    std::vector<CClientDb> stores(3);
    for (auto& s : stores) {
        ASSERT_TRUE(s.Open(dbPath().string()));
        EXPECT_EQ(s.CountRows("PayCount"), 8);
    }
    for (auto& s : stores) EXPECT_EQ(s.Close(), SQLITE_OK);
    const auto moved = dbPath().string() + ".moved";
    std::filesystem::copy_file(dbPath(), moved);
    EXPECT_EQ(db.Close(), SQLITE_OK);
    std::filesystem::rename(moved, dbPath());
    ASSERT_TRUE(db.Open(dbPath().string()));
    EXPECT_EQ(Statements(db.handle()).size(), 0u) << "a fresh connection, not one on the replaced file";
    EXPECT_EQ(db.CountRows("PayCount"), 8);
}

TEST_F(KeptStatements, StoresOfSeveralThreadsShareNone) {
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (std::size_t t = 0; t < wrong.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                CClientDb store;
                if (!store.Open(dbPath().string())) {
                    ++wrong[t];
                    continue;
                }
                wrong[t] += store.CountRows("PayCount") != 8;
                wrong[t] += store.CountRows("ProvInfo") != 3;
                wrong[t] += Busy(store.handle()) != 0;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, std::vector<int>(wrong.size(), 0));
}

}  // namespace
}  // namespace clientdb::testing
