/*
 * Builds the client databases that the counter cashier's suites run on, and an in-memory search
 * hit for the cart. MakeCounterGoodsDb lays down the delivered tables before it inserts, and
 * AddGeneratedGoods opens the same file again, so it has to run second. CounterFolder keeps that
 * order in a temporary folder of its own and points a host context at it. Failures travel as
 * texts, empty meaning success.
 */
#include "counter_goods.h"

#include <cstdio>

#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "testkit/private_runtime.h"

namespace {

clientdb::GoodsRecord Goods(long id, const char* goodsId, const char* name, const char* stock, const char* market,
                            const char* pre, const char* bar = "") {
    clientdb::GoodsRecord g;
    g.ID = id;
    g.GoodsID = goodsId;
    g.GoodsName = name;
    g.StoreNum = stock;
    g.MarketPrice = market;
    g.PrePrice = pre;
    // One argument feeds both prices, so goods made with an empty pre have no member price either.
    g.MemberPrice = pre;
    g.BarCode = bar;
    g.KindsName = "饮料";
    return g;
}

}  // namespace

std::string MakeCounterGoodsDb(const std::filesystem::path& path, bool withPlaceholder) {
    if (std::string e = clientdb::fixture::MakeDeliveredDb(path); !e.empty()) return e;
    clientdb::CClientDb db;
    if (!db.Open(path.string())) return "cannot open " + path.string();
    const clientdb::GoodsRecord goods[] = {
        Goods(1, "A001", "ABC", "0", "1200", "12.00"),
        Goods(1, "A002", "Green Tea", "3", "1000", "8.00"),
        Goods(1, "A003", "绿茶饮料", "10", "550", ""),
        Goods(1, "B/7", "100%果汁", "10", "300", "3.00", "A002"),
        Goods(1, "C004", "一二三四五六七八九十一二三四五六七八九十", "12345", "99900", "")};
    for (const auto& g : goods)
        if (db.InsertGoods(g) != 0) return "insert " + g.GoodsID;
    if (withPlaceholder && db.InsertGoods(Goods(0, "N0", "无商品", "9999", "0", "")) != 0) return "placeholder";
    return {};
}

std::string AddGeneratedGoods(const std::filesystem::path& path, int count) {
    clientdb::CClientDb db;
    if (!db.Open(path.string())) return "cannot open " + path.string();
    // The rows count as stored once Commit returns 0; a failed insert returns before reaching it.
    clientdb::StoreBatch batch(db);
    for (int i = 0; i < count; ++i) {
        char id[32], name[64];
        std::snprintf(id, sizeof id, "G%06d", i);
        std::snprintf(name, sizeof name, "商品%06d", i);
        if (db.InsertGoods(Goods(1, id, name, "100", "1999", "")) != 0) return std::string("insert ") + id;
    }
    return batch.Commit() == 0 ? std::string() : "commit";
}

namespace {

// The program's own runtime folder: its store lock is never held by suites
// running beside it.
testkit::PrivateRuntime g_runtime{"countertill-run"};

}  // namespace

CounterFolder::CounterFolder(int extraGoods) {
    // The closing slash is part of the value: users append a bare file name, as in m_strAppDir +
    // "client.db".
    ctx.m_strAppDir = dir.str() + "/";
    ctx.m_strRole = "收银员";
    ctx.m_strUserId = "op";
    ctx.m_strSpare47 = "1";
    (void)MakeCounterGoodsDb(dir.path() / "client.db");
    if (extraGoods > 0) (void)AddGeneratedGoods(dir.path() / "client.db", extraGoods);
}

SearchGoodsRecord GreenTeaRecord() {
    SearchGoodsRecord r;
    r.text[kSgId] = "1";
    r.text[kSgGoodsId] = "A002";
    r.text[kSgGoodsName] = "Green Tea";
    r.text[kSgStoreNum] = "3";
    // A search hit carries yuan, 10.00, where the stored row of the same goods holds 1000 fen.
    r.text[kSgMarketPrice] = "10.00";
    r.text[kSgPrePrice] = "8.00";
    return r;
}
