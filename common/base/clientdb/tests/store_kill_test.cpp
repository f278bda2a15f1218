#include <gtest/gtest.h>

#include <set>
#include <string>

#include "clientdb/client_db.h"
#include "clientdb/sqlite.h"
#include "delivered_db.h"
#include "testkit/kill_child.h"
#include "testkit/temp_dir.h"

namespace {

using clientdb::CClientDb;
using clientdb::StoreBatch;

constexpr int kLinesPerOrder = 3, kRowsPerBatch = 10;

// Rows of a one-column select, straight from the file.
std::multiset<std::string> Column(sqlite3* db, const std::string& sql) {
    std::multiset<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << ": " << sql;
        return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* t = sqlite3_column_text(st, 0);
        out.insert(t ? reinterpret_cast<const char*>(t) : "");
    }
    sqlite3_finalize(st);
    return out;
}

// An order with its goods lines, or a payout batch, one transaction each, in
// turns, as the cashier and the payout upload write them.
void WriteUnits(const std::string& path, int round, const testkit::KillReport& report) {
    for (int unit = 0;; ++unit) {
        CClientDb db;
        if (!db.Open(path)) _exit(4);
        const std::string no = "R" + std::to_string(round) + "U" + std::to_string(unit);
        if (unit % 2) db.SetCommitSync(CClientDb::CommitSync::Relaxed);
        StoreBatch batch(db);
        if (!batch.ok()) _exit(5);
        if (unit % 2 == 0) {
            std::string serial;
            if (db.NextSerialNo(serial) != 0) _exit(6);
            if (db.InsertOrder(no, serial, "M", "T", "3", "3.00", "0", "0", "2026-12-27 10:00:00", "3") != 0)
                _exit(7);
            for (int i = 0; i < kLinesPerOrder; ++i) {
                clientdb::OrderGoodsInsert line;
                line.OrderNo = no;
                line.ID = i + 1;
                line.GoodsID = "G" + std::to_string(i);
                line.num = "1";
                if (db.InsertOrderGoods(line) != 0) _exit(8);
            }
        } else {
            for (int i = 0; i < kRowsPerBatch; ++i) {
                clientdb::PayoutOrderRecord r;
                r.orderid = no + "-" + std::to_string(i);
                r.Amount = "1.00";
                if (db.InsertPayoutOrder(r) != 0) _exit(9);
            }
        }
        if (batch.Commit() != 0) _exit(10);
        report(no);
    }
}

// Killed at 200 moments while it writes orders and payout batches, the store
// opens whole, holds every unit reported and no part of any other.
TEST(StoreKill, EveryReportedUnitIsWholeAndNoUnitIsHalfWritten) {
    testkit::TempDir dir{"storekill"};
    const std::string path = (dir.path() / "client.db").string();
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(path), "");
    std::set<std::string> reported;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const auto& no : testkit::RunAndKill([&](const auto& report) { WriteUnits(path, round, report); },
                                                  30000, unsigned(round)))
            reported.insert(no);

        CClientDb store;
        ASSERT_TRUE(store.Open(path));
        sqlite3* db = store.handle();
        ASSERT_EQ(Column(db, "PRAGMA integrity_check;"), std::multiset<std::string>{"ok"});
        const auto orders = Column(db, "select OrderNo from orders where OrderNo like 'R%';");
        const auto lines = Column(db, "select OrderNo from ordergoods where OrderNo like 'R%';");
        const auto payouts = Column(db, "select substr(orderid, 1, instr(orderid, '-') - 1) from plorders;");
        for (const auto& no : orders) ASSERT_EQ(lines.count(no), std::size_t(kLinesPerOrder)) << no;
        for (const auto& no : lines) ASSERT_EQ(orders.count(no), 1u) << no;
        for (const auto& no : payouts) ASSERT_EQ(payouts.count(no), std::size_t(kRowsPerBatch)) << no;
        for (const auto& no : reported) ASSERT_TRUE(orders.count(no) || payouts.count(no)) << no << " lost";
    }
    EXPECT_FALSE(reported.empty());  // some kills came after work was done
}

}  // namespace
