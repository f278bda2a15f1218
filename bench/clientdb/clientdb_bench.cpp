// The local store: a unit of work (open, one statement, close), the goods
// download's inserts, and a page of the order list with its count.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "clientdb/client_db.h"
#include "clientdb/sqlite.h"
#include "delivered_db.h"
#include "sync_count.h"
#include "testkit/temp_dir.h"

namespace {

using clientdb::CClientDb;

// A delivered client.db in a folder of its own, removed at exit.
struct Folder {
    std::filesystem::path path;
    explicit Folder(const char* name) {
        path = std::filesystem::temp_directory_path() /
               (std::string("clientdb-bench-") + name + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
        const std::string err = clientdb::fixture::MakeDeliveredDb(path / "client.db");
        if (!err.empty()) std::fprintf(stderr, "fixture: %s\n", err.c_str());
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string db() const { return (path / "client.db").string(); }
};

void BM_OpenStatementClose(benchmark::State& state) {
    Folder f("open");
    for (auto _ : state) {
        CClientDb db;
        db.Open(f.db());
        benchmark::DoNotOptimize(db.CountGoods());
        db.Close();
    }
}
BENCHMARK(BM_OpenStatementClose)->Unit(benchmark::kMicrosecond);

// range(0) goods; range(1) rows per StoreBatch (0: every insert on its own).
void BM_InsertGoods(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int perBatch = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        Folder f("goods");
        CClientDb db;
        db.Open(f.db());
        clientdb::GoodsRecord g;
        g.CYMerchNo = "898440000000001";
        g.GoodsName = "商品名称";
        g.MarketPrice = "1234";
        state.ResumeTiming();
        for (int i = 0; i < count;) {
            std::optional<clientdb::StoreBatch> batch;
            if (perBatch > 0) batch.emplace(db);
            const int end = perBatch > 0 ? std::min(count, i + perBatch) : i + 1;
            for (; i < end; ++i) {
                g.ID = i == 0 ? 0 : 1;
                g.GoodsID = "G" + std::to_string(i);
                db.InsertGoods(g);
            }
            if (batch) batch->Commit();
        }
        state.PauseTiming();
        if (db.CountGoods() != count) state.SkipWithError("goods lost");
        db.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InsertGoods)
    ->Args({20000, 0})
    ->Args({20000, 20})
    ->Args({20000, 20000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// 100,000 orders over a year, every code of the filters represented.
const Folder& Orders() {
    static Folder f = [] {
        Folder made("orders");
        sqlite3* db = nullptr;
        sqlite3_open(made.db().c_str(), &db);
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into orders(OrderNo,order_date,OrderType,PayState,PayWay,amount,OrderSrc,"
                           "CheckState,BuyerName,OutOrderNo,DeliverWay) values(?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &st, nullptr);
        std::mt19937 rng(42);
        const char* types = "CNRKFS1";
        const char* states[] = {"1", "4", "5"};
        const char* sources = "CSMHJO";
        char buf[64];
        for (int i = 0; i < 100000; ++i) {
            const std::string no = "2014" + std::to_string(10000000 + i);
            std::snprintf(buf, sizeof buf, "2014-%02d-%02d %02d:%02d:%02d", 1 + int(rng() % 12),
                          1 + int(rng() % 28), int(rng() % 24), int(rng() % 60), int(rng() % 60));
            const std::string date = buf, type(1, types[rng() % 7]), way = std::to_string(1 + rng() % 7),
                              amount = std::to_string(rng() % 500) + ".00", src(1, sources[rng() % 6]),
                              buyer = "买家" + std::to_string(rng() % 1000), out = "OUT" + std::to_string(i);
            const std::string* texts[] = {&no,     &date, &type,   nullptr, &way,
                                          &amount, &src,  nullptr, &buyer,  &out};
            for (int c = 0; c < 10; ++c) {
                const char* v = texts[c] ? texts[c]->c_str() : c == 3 ? states[rng() % 3] : "0";
                sqlite3_bind_text(st, c + 1, v, -1, SQLITE_TRANSIENT);
            }
            sqlite3_bind_text(st, 11, std::to_string(rng() % 3).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return made;
    }();
    return f;
}

struct FilterCase {
    const char* label;
    int mode;
    const char* name;
    const char* value;
    const char* end;
    int tab;
};
const FilterCase kFilters[] = {
    {"all", 0, "所有订单", "", "", 0},
    {"today", 0, "本日订单", "2014-05-06", "2014-05-06", 0},
    {"month", 0, "本月订单", "2014-05-01", "2014-05-31", 0},
    {"order_time", 1, "下单时间", "2014-05-01", "2014-05-07", 0},
    {"order_no_contains", 1, "订单号", "12345", "", 0},
    {"buyer_contains", 1, "买家姓名", "买家12", "", 0},
    {"buyer_no_match", 1, "买家姓名", "无此人", "", 0},
    {"receiver_no_match", 1, "收货人姓名", "无此人", "", 0},
    {"amount", 1, "金额", "12.00", "", 0},
    {"pay_way", 1, "付款方式", "现金", "", 0},
    {"pay_state", 1, "付款状态", "未付款", "", 0},
    {"order_type", 1, "订单类型", "备货星", "", 1},
    {"source", 1, "来源方式", "苹果客户端", "", 0},
    {"audit_tab", 1, "审核状态", "未审核", "", 2},
    {"deliver_way", 1, "送货方式", "物流配送", "", 0},
};

void BM_OrderPageWithCount(benchmark::State& state) {
    const FilterCase& c = kFilters[state.range(0)];
    state.SetLabel(c.label);
    CClientDb db;
    db.Open(Orders().db());
    clientdb::OrderListPage rows;
    int total = 0;
    for (auto _ : state) {
        db.QueryOrders(c.mode, c.name, c.value, c.end, rows, 0, c.tab);
        total = db.CountOrders(c.mode, c.name, c.value, c.end, c.tab);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["matching"] = total;
    db.Close();
}
BENCHMARK(BM_OrderPageWithCount)
    ->DenseRange(0, sizeof kFilters / sizeof kFilters[0] - 1)
    ->Unit(benchmark::kMillisecond);

// A view's page and count just after another writer's commit, range(1) 0: an
// order's text changed, what the view keeps (the contains searches' texts, the
// choices' sums) follows that order; 1: a row of another table changed, the
// orders are as they were and the view keeps what it made; 2: an order changed
// while the store was closed (the ledger closes it while hidden, a sale
// meanwhile), the view shown on the store opened again; 3: the same with
// nothing changed.
void BM_OrderViewAfterAChange(benchmark::State& state) {
    const FilterCase& c = kFilters[state.range(0)];
    const int how = static_cast<int>(state.range(1));
    const char* const kHow[] = {"/an order", "/another table", "/an order, store closed", "/store closed"};
    state.SetLabel(std::string(c.label) + kHow[how]);
    CClientDb db;
    db.Open(Orders().db());
    sqlite3* writer = nullptr;
    sqlite3_open(Orders().db().c_str(), &writer);
    clientdb::OrderListPage rows;
    int total = 0, changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (how >= 2) db.Close();
        const std::string n = std::to_string(++changes);
        const std::string change = how != 1 ? "update orders set Remarks='r" + n + "' where rowid=1"
                                            : "update PayCount set Count='" + n + "' where rowid=1";
        if (how != 3 && sqlite3_exec(writer, change.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError("change refused");
        state.ResumeTiming();
        if (how >= 2) db.Open(Orders().db());
        db.QueryOrders(c.mode, c.name, c.value, c.end, rows, 0, c.tab);
        total = db.CountOrders(c.mode, c.name, c.value, c.end, c.tab);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["matching"] = total;
    sqlite3_close(writer);
    db.Close();
}
// all, month, buyer_contains (the texts), pay_way (the sums), audit_tab
BENCHMARK(BM_OrderViewAfterAChange)->ArgsProduct({{0, 2, 5, 9, 13}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);

// What the orders' triggers add to a write, range(0): 0 none, 1 the change
// count's, 2 those noting the changed rowids too; range(1): 0 an update of an
// order's pay state, 1 an insert. One transaction for many writes, so that the
// file's sync is left out.
void BM_OrderWrite(benchmark::State& state) {
    Folder f("writes");
    CClientDb db;
    db.Open(f.db());
    sqlite3* h = db.handle();
    sqlite3_exec(h, "begin", nullptr, nullptr, nullptr);
    for (int i = 0; i < 10000; ++i) {
        const std::string sql = "insert into orders(OrderNo,order_date,PayState) values('W" + std::to_string(i) +
                                "','2014-05-06 10:00:00','1')";
        sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
    db.CountOrders(1, "付款状态", "未付款", "", 0);  // makes the triggers
    const char* kDrops[] = {"drop trigger order_change_rows_insert; drop trigger order_change_rows_update;"
                            "drop trigger order_change_rows_delete;",
                            "drop trigger order_changes_insert; drop trigger order_changes_update;"
                            "drop trigger order_changes_delete;"};
    for (int k = 0; k < 2 - state.range(0); ++k) sqlite3_exec(h, kDrops[k], nullptr, nullptr, nullptr);
    const bool insert = state.range(1) == 1;
    state.SetLabel(std::string(state.range(0) == 0 ? "no triggers" : state.range(0) == 1 ? "count" : "count+rowids") +
                   (insert ? "/insert" : "/update"));
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       insert ? "insert into orders(OrderNo,order_date,PayState) values(?,'2014-05-07 10:00:00','1')"
                              : "update orders set PayState=? where rowid=?",
                       -1, &st, nullptr);
    sqlite3_exec(h, "begin", nullptr, nullptr, nullptr);
    long long i = 0;
    for (auto _ : state) {
        ++i;
        const std::string v = insert ? "N" + std::to_string(i) : (i % 2 ? "4" : "1");
        sqlite3_bind_text(st, 1, v.c_str(), -1, SQLITE_TRANSIENT);
        if (!insert) sqlite3_bind_int64(st, 2, 1 + i % 10000);
        if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError("write refused");
        sqlite3_reset(st);
    }
    sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
    db.Close();
}
BENCHMARK(BM_OrderWrite)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

// The first start's step: the shipped encrypted client.db made plain, with
// the syncs it makes.
void BM_ShippedStoreMadePlain(benchmark::State& state) {
    testkit::TempDir dir{"clientdb-plain"};
    const auto plain = dir.path() / "plain.db", shipped = dir.path() / "client.db";
    clientdb::fixture::MakeDeliveredDb(plain);
    std::uint64_t syncs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(shipped);
        clientdb::fixture::MakeEncryptedCopy(plain, shipped, clientdb::kDefaultShippedKey);
        const std::uint64_t before = benchsyncs::Syncs();
        state.ResumeTiming();
        clientdb::CClientDb db;
        if (db.RemoveShippedEncryption(shipped.string()) != 0) state.SkipWithError("not made plain");
        state.PauseTiming();
        syncs += benchsyncs::Syncs() - before;
        state.ResumeTiming();
    }
    state.counters["syncs"] = double(syncs) / double(state.iterations());
}
BENCHMARK(BM_ShippedStoreMadePlain)->Unit(benchmark::kMillisecond)->Iterations(10);
