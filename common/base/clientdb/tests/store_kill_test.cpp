#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include <unistd.h>

#include "clientdb/client_db.h"
#include "clientdb/sqlite.h"
#include "delivered_db.h"
#include "testkit/kill_child.h"
#include "testkit/temp_dir.h"

namespace {

using clientdb::CClientDb;
using clientdb::StoreBatch;

constexpr int kLinesPerOrder = 3, kRowsPerBatch = 10, kSerialsPerOrder = 3, kGoodsPerCatalogue = 20;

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

// An order with its goods lines and a run of serial numbers (durable), a payout
// batch or a goods catalogue (relaxed), one transaction each, in turns, as the
// cashier, the payout upload and the goods download write them.
void WriteUnits(const std::string& path, int round, const testkit::KillReport& report) {
    for (int unit = 0;; ++unit) {
        CClientDb db;
        if (!db.Open(path)) _exit(4);
        const std::string no = "R" + std::to_string(round) + "U" + std::to_string(unit);
        if (unit % 3) db.SetCommitSync(CClientDb::CommitSync::Relaxed);
        StoreBatch batch(db);
        if (!batch.ok()) _exit(5);
        if (unit % 3 == 0) {
            std::string serial;
            for (int i = 0; i < kSerialsPerOrder; ++i)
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
        } else if (unit % 3 == 2) {
            if (db.ClearGoods() != 0) _exit(11);
            for (int i = 0; i < kGoodsPerCatalogue; ++i) {
                clientdb::GoodsRecord g;
                g.ID = i + 1;
                g.GoodsID = no + "-" + std::to_string(i);
                if (db.InsertGoods(g) != 0) _exit(12);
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
    std::pair<int, int> lastCatalogue{-1, -1};  // round and unit of the last catalogue reported
    const auto unitOf = [](const std::string& no) {
        const auto u = no.find('U');
        return std::pair<int, int>{std::stoi(no.substr(1, u - 1)), std::stoi(no.substr(u + 1))};
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const auto& no : testkit::RunAndKill([&](const auto& report) { WriteUnits(path, round, report); },
                                                  30000, unsigned(round))) {
            reported.insert(no);
            if (unitOf(no).second % 3 == 2) lastCatalogue = std::max(lastCatalogue, unitOf(no));
        }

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
        const auto goods = Column(db, "select substr(GoodsID, 1, instr(GoodsID, '-') - 1) from goodsdata;");
        for (const auto& no : reported) {
            if (unitOf(no).second % 3 == 2) continue;  // a catalogue: a later one may replace it
            ASSERT_TRUE(orders.count(no) || payouts.count(no)) << no << " lost";
        }
        // One whole catalogue, the last reported or a later one.
        if (lastCatalogue.first >= 0) {
            ASSERT_EQ(goods.size(), std::size_t(kGoodsPerCatalogue));
            ASSERT_EQ(goods.count(*goods.begin()), std::size_t(kGoodsPerCatalogue)) << *goods.begin();
            ASSERT_GE(unitOf(*goods.begin()), lastCatalogue) << *goods.begin();
        }
        // The serial numbers moved with their orders, a whole run each: the
        // number after the newest order's last.
        if (!orders.empty()) {
            const auto serials = Column(db, "select max(cast(term_seq as integer)) from orders where OrderNo like 'R%';");
            ASSERT_EQ(Column(db, "select SerialNo from serialno;"),
                      std::multiset<std::string>{std::to_string(std::stol(*serials.begin()) + 1)});
        }
    }
    EXPECT_FALSE(reported.empty());  // some kills came after work was done
}

// Killed at 40 moments of the first start's conversion of the shipped store,
// the folder holds the shipped file (converted whole by the next start) or the
// plain one, never a mix, and a second conversion leaves it as it is.
TEST(StoreKill, TheShippedStoresConversionIsWholeOrNotBegun) {
    testkit::TempDir dir{"storekill-plain"};
    const auto plain = dir.path() / "plain.db", shipped = dir.path() / "shipped.db",
               path = dir.path() / "client.db";
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(plain), "");
    ASSERT_EQ(clientdb::fixture::MakeEncryptedCopy(plain, shipped, clientdb::kDefaultShippedKey), "");
    int killedBefore = 0, killedAfter = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Delivered into a closed program's folder: the file alone, put in place.
        std::filesystem::copy_file(shipped, dir.path() / "new.db", std::filesystem::copy_options::overwrite_existing);
        for (const char* side : {"-wal", "-shm"}) std::filesystem::remove(path.string() + side);
        std::filesystem::rename(dir.path() / "new.db", path);
        const auto done = testkit::RunAndKill(
            [&](const auto& report) {
                CClientDb step;
                if (step.RemoveShippedEncryption(path.string()) != 0) _exit(4);
                report("plain");
                for (;;) pause();
            },
            150000, unsigned(round));
        CClientDb step;
        ASSERT_EQ(step.RemoveShippedEncryption(path.string()), 0);
        ++(done.empty() ? killedBefore : killedAfter);
        CClientDb store;
        ASSERT_TRUE(store.Open(path.string()));
        ASSERT_EQ(Column(store.handle(), "PRAGMA integrity_check;"), std::multiset<std::string>{"ok"});
        ASSERT_EQ(store.CountRows("PayCount"), 8);
        ASSERT_EQ(store.CountRows("ProvInfo"), 3);
        store.Close();
        EXPECT_FALSE(std::filesystem::exists(path.string() + ".plain")) << "the next start's copy is gone";
    }
    EXPECT_GT(killedBefore, 0);
}

}  // namespace
