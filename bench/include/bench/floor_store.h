#pragma once

// The least a durable road can store: a bare store beside the program's own,
// on the same file system with the same log mode and sync level, that takes
// only the rows the road must keep, each statement compiled once.

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// The bytes of each row a query gives, as stored (every column's value).
inline std::vector<int> RowSizes(sqlite3* db, const char* sql, const std::string& orderNo) {
    std::vector<int> sizes;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return sizes;
    sqlite3_bind_text(st, 1, orderNo.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        int bytes = 0;
        for (int c = 0; c < sqlite3_column_count(st); ++c) bytes += sqlite3_column_bytes(st, c);
        sizes.push_back(bytes);
    }
    sqlite3_finalize(st);
    return sizes;
}

// An order's goods rows (none for a payout) and its order row in one commit,
// its paid mark in another.
struct FloorStore {
    sqlite3* db = nullptr;
    sqlite3_stmt* goods = nullptr;
    sqlite3_stmt* order = nullptr;
    sqlite3_stmt* paid = nullptr;
    std::vector<std::string> goodsBodies;
    std::string orderBody;

    FloorStore(const std::filesystem::path& dir, const std::vector<int>& goodsSizes, int orderSize) {
        for (int n : goodsSizes) goodsBodies.emplace_back(std::size_t(n), 'g');
        orderBody.assign(std::size_t(orderSize), 'o');
        const std::string path = (dir / "floor.db").string();
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("floor store");
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "create table goods(OrderNo text, body blob); create index goods_no on goods(OrderNo);"
                     "create table orders(OrderNo text, PayState text, body blob);"
                     "create index orders_no on orders(OrderNo);",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "insert into goods values(?, ?);", -1, &goods, nullptr);
        sqlite3_prepare_v2(db, "insert into orders values(?, '0', ?);", -1, &order, nullptr);
        sqlite3_prepare_v2(db, "update orders set PayState='1' where OrderNo=?;", -1, &paid, nullptr);
    }
    ~FloorStore() {
        for (sqlite3_stmt* st : {goods, order, paid}) sqlite3_finalize(st);
        sqlite3_close(db);
    }
    static bool Step(sqlite3_stmt* st) {
        const bool done = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
        return done;
    }
    bool StoreOrder(const std::string& no) {
        bool ok = sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const std::string& body : goodsBodies) {
            sqlite3_bind_text(goods, 1, no.data(), int(no.size()), SQLITE_STATIC);
            sqlite3_bind_blob(goods, 2, body.data(), int(body.size()), SQLITE_STATIC);
            ok = Step(goods) && ok;
        }
        sqlite3_bind_text(order, 1, no.data(), int(no.size()), SQLITE_STATIC);
        sqlite3_bind_blob(order, 2, orderBody.data(), int(orderBody.size()), SQLITE_STATIC);
        ok = Step(order) && ok;
        return sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    }
    bool MarkPaid(const std::string& no) {
        sqlite3_bind_text(paid, 1, no.data(), int(no.size()), SQLITE_STATIC);
        return Step(paid);
    }
};

}  // namespace bench
