#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <vector>

#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "orderledger/order_download.h"
#include "sim/frontend_server.h"
#include "sim/order_book.h"
#include "testkit/temp_dir.h"

using clientdb::sql::Condition;
using orders::End;

TEST(OrderRequest, PeriodAndSignRules) {
    orders::Settings s;
    s.merchNo = "898100000000001";
    const struct {
        const char* name;
        orders::Request r;
        const char* sign;  // null: no member
        const char* start;
        const char* end;
    } cases[] = {
        {"today", {0, "", "", "", "", ""}, "", "2026-12-27", "2026-12-27"},
        {"all orders", {1, "所有订单", "2026-01-01", "2026-01-31", "未付款", ""}, "", "", "2026-12-27"},
        {"all states", {1, "近七天", "2026-12-20", "2026-12-27", "所有状态", ""}, "", "2026-12-20", "2026-12-27"},
        {"unpaid", {1, "近七天", "2026-12-20", "2026-12-27", "未付款", ""}, "1", "2026-12-20", "2026-12-27"},
        {"paid", {1, "近七天", "2026-12-20", "2026-12-27", "已付款", ""}, "4", "2026-12-20", "2026-12-27"},
        {"unknown state", {1, "近七天", "2026-12-20", "2026-12-27", "作废", ""}, nullptr, "2026-12-20", "2026-12-27"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value v;
        ASSERT_TRUE(Json::Reader().parse(orders::BuildOrderRequest(s, c.r, "2026-12-27", -1, ""), v));
        EXPECT_EQ(v.isMember("Sign"), c.sign != nullptr);
        if (c.sign) {
            EXPECT_EQ(v["Sign"].asString(), c.sign);
        }
        EXPECT_EQ(v["StartDate"].asString(), c.start);
        EXPECT_EQ(v["EndDate"].asString(), c.end);
        EXPECT_EQ(v["CYInstNo"].asString(), "00000000");
        EXPECT_EQ(v["HaveDownload"].asString(), "0");
        EXPECT_FALSE(v.isMember("KindsNo")) << "only later requests";
    }
    Json::Value later;
    ASSERT_TRUE(Json::Reader().parse(orders::BuildOrderRequest(s, {}, "2026-12-27", 2, ""), later));
    EXPECT_EQ(later["HaveDownload"].asString(), "30");
    EXPECT_TRUE(later.isMember("KindsNo"));
}

TEST(OrderMapping, TextsDatesAndAmounts) {
    EXPECT_EQ(orders::OrderDateTime("2026-12-27", "08:09:10"), "2026-12-27 08:09:10");
    EXPECT_EQ(orders::OrderDateTime("2026-1", "8"), "2026-1- 8::") << "short texts are not over-read";
    EXPECT_EQ(orders::FenToYuan("12345"), "123.45");
    EXPECT_EQ(orders::FenToYuan("(null)"), "0.00");
    Json::Value o = sim::orderBookOrder(3, 1);
    o["TransData"].removeMember("BuyerName");
    o["TransData"]["Carriage"] = 5;  // not a text: its JSON text
    const clientdb::FullOrder f = orders::MapOrder(o, "12345678");
    EXPECT_EQ(f.BuyerName, "(null)");
    EXPECT_EQ(f.Carriage, "5");
    EXPECT_EQ(f.TransAdd, "测试地址(此地址仅供参考)");
    EXPECT_EQ(f.OrderCal, "A100002");
    EXPECT_EQ(f.termid, "12345678");
    EXPECT_EQ(orders::MapOrder(sim::orderBookOrder(4, 1), "").OrderCal, "") << "no CYVoidOrder: empty";
}

namespace {

struct OrderDownload : ::testing::Test {
    testkit::TempDir dir{"orders"};
    sim::FrontEndServer fe;
    std::atomic<bool> stop{false};
    std::vector<int> progress;

    void SetUp() override { ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), ""); }
    orders::Settings Settings() const {
        orders::Settings s;
        s.url = fe.url();
        s.downUrl = fe.url();
        s.programDir = dir.str() + "/";
        s.merchNo = "898100000000001";
        s.termNo = "12345678";
        s.userName = "demo";
        s.timeoutSeconds = 5;
        s.knownOrderPauseMs = 0;
        return s;
    }
    orders::Result Run(const orders::Request& r = {}) {
        return orders::Download(Settings()).Run(r, stop, [this](int p) { progress.push_back(p); });
    }
    std::vector<std::string> HaveDownloads() const {
        std::vector<std::string> v;
        for (const auto& r : fe.requests()) {
            if (r.transType != "1003") continue;
            Json::Value m;
            Json::Reader().parse(r.body, m);
            v.push_back(m["HaveDownload"].asString());
        }
        return v;
    }
    int Rows(clientdb::sql::Name table, const Condition& c = {}) {
        CClientDb db;
        return db.Open(dir.str() + "/client.db") ? db.CountRows(table, c) : -1;
    }
    std::string Column(const std::string& no, const std::string& column) {
        CClientDb db;
        if (!db.Open(dir.str() + "/client.db")) return "?";
        auto row = db.SelectRowColumns("orders", Condition::Eq("OrderNo", no));
        return row.count(column) ? row[column] : "?";
    }
};

}  // namespace

TEST_F(OrderDownload, BatchesOfTenFollowTheTotal) {
    const struct {
        long n;
        std::vector<std::string> have;
    } cases[] = {
        {0, {"0"}}, {10, {"0"}}, {11, {"0", "10"}}, {25, {"0", "10", "20"}}, {30, {"0", "10", "20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        fe.clearScripts();
        fe.clearRequests();
        sim::serveOrderBook(fe, {c.n, 2, -1});
        const orders::Result r = Run();
        EXPECT_EQ(r.end, End::Finished);
        EXPECT_EQ(r.boxText, "");
        EXPECT_EQ(HaveDownloads(), c.have);
        EXPECT_EQ(Rows("orders", Condition::Like("OrderNo", "A1%")), int(c.n));
    }
    EXPECT_EQ(Rows("ordergoods", Condition::Eq("OrderNo", "A100001")), 2) << "five downloads, one copy of the lines";
}

TEST_F(OrderDownload, ExactNumbersFlagsAndVoids) {
    {
        CClientDb db;
        ASSERT_TRUE(db.Open(dir.str() + "/client.db"));
        clientdb::FullOrder longer = orders::MapOrder(sim::orderBookOrder(1, 1), "");
        longer.OrderNo = "A1000011";  // holds "A100001" as a part
        ASSERT_EQ(db.SaveFullOrder(false, longer), 0);
        for (long i : {2L, 4L}) {  // 2 voids (Sign 5), 4 does not (Sign 1)
            clientdb::FullOrder known = orders::MapOrder(sim::orderBookOrder(i, 1), "");
            known.Flag = "7";
            ASSERT_EQ(db.SaveFullOrder(false, known), 0);
        }
    }
    sim::serveOrderBook(fe, {6, 1, -1});
    ASSERT_EQ(Run().end, End::Finished);
    EXPECT_EQ(Column("A100001", "Flag"), "(null)") << "new, though a longer number holds it";
    EXPECT_EQ(Column("A100002", "Flag"), "4");
    EXPECT_EQ(Column("A100004", "Flag"), "7");
    EXPECT_EQ(Column("A100005", "Flag"), "(null)");
    EXPECT_EQ(Column("A100006", "Flag"), "4") << "new with Sign 5";
    EXPECT_EQ(Column("A100003", "OrderCal"), "A100002");
    EXPECT_EQ(Column("A100004", "OrderCal"), "") << "after an order that had one";
    EXPECT_EQ(Column("A100001", "order_date"), "2026-12-27 00:00:01");
}

TEST_F(OrderDownload, ShrunkBookStoresNoEmptyOrder) {
    sim::serveOrderBook(fe, {25, 1, 12});
    const orders::Result r = Run();
    EXPECT_EQ(r.end, End::Finished);
    EXPECT_EQ(r.stored, 12);
    EXPECT_EQ(Rows("orders", Condition::Eq("OrderNo", "(null)")), 0);
}

TEST_F(OrderDownload, StopAfterTheCurrentOrderKeepsIt) {
    sim::serveOrderBook(fe, {25, 3, -1});
    const orders::Result r = orders::Download(Settings()).Run({}, stop, [this](int) { stop = true; });
    EXPECT_EQ(r.end, End::Stopped);
    EXPECT_EQ(r.stored, 1);
    EXPECT_EQ(Rows("ordergoods", Condition::Eq("OrderNo", "A100001")), 3);
    EXPECT_EQ(HaveDownloads().size(), 1u);
}

TEST_F(OrderDownload, WebOrderIsAskedForOnce) {
    sim::serveOrderBook(fe, {5, 1, -1});
    orders::Request r;
    r.orderNo = "A100003";
    ASSERT_EQ(Run(r).end, End::Finished);
    Json::Value sent;
    ASSERT_TRUE(Json::Reader().parse(fe.requests().back().body, sent));
    EXPECT_EQ(sent["OrderId"].asString(), "A100003");
    EXPECT_EQ(Rows("orders", Condition::Like("OrderNo", "A1%")), 1);
}

TEST_F(OrderDownload, FailuresSayWhyAndKeepWhatWasStored) {
    const auto drop = [] {
        sim::Script s;
        s.drop = true;
        s.times = 1;
        return s;
    };
    const auto text = [](const char* body) {
        sim::Script s;
        s.text = body;
        s.times = 1;
        return s;
    };
    const struct {
        const char* name;
        const char* type;  // the scripted request
        int skip;          // 1003 requests answered by the book first
        sim::Script script;
        End end;
        const char* box;
        int stored;
    } cases[] = {
        {"8880 lost", "8880", 0, drop(), End::Failed, "连接失败,请检查本地网络或者稍候再试", 0},
        {"8880 not JSON", "8880", 0, text("oops"), End::Failed, "解包错误", 0},
        {"first lost", "1003", 0, drop(), End::Failed, "连接失败,请检查本地网络或者稍候再试", 0},
        {"first not JSON", "1003", 0, text("<html>"), End::Failed, "解包错误", 0},
        {"first refused", "1003", 0, text("{\"RetCode\":\"96\",\"RetMessage\":\"商户不存在\"}"), End::Failed,
         "商户不存在", 0},
        {"later refused", "1003", 1, text("{\"RetCode\":\"96\",\"RetMessage\":\"系统繁忙\"}"), End::PartlyFailed,
         "部分订单下载失败,原因为:系统繁忙", 10},
        {"later lost", "1003", 1, drop(), End::PartlyFailed, "部分订单下载失败,原因为:网络故障", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
        fe.clearScripts();
        fe.clearRequests();
        // The scripted failure first (after `skip` ordinary answers), the book behind it.
        if (c.skip) {
            sim::Script pass;
            pass.builder = [](const sim::RecordedRequest&, const Json::Value& m) {
                return sim::orderBookReply(m, {25, 1, -1}, 0);
            };
            pass.times = c.skip;
            fe.script("1003", pass);
        }
        fe.script(c.type, c.script);
        sim::serveOrderBook(fe, {25, 1, -1});
        const orders::Result r = Run();
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.boxText, c.box);
        EXPECT_EQ(r.stored, c.stored);
        EXPECT_EQ(Rows("orders", Condition::Like("OrderNo", "A1%")), c.stored);
    }
}

TEST_F(OrderDownload, StopInALaterBatchKeepsTheOrdersBeforeIt) {
    // The later batches are fetched ahead of the store: what was fetched but
    // not stored when the stop came stays out.
    sim::serveOrderBook(fe, {95, 1, -1});
    int seen = 0;
    const orders::Result r = orders::Download(Settings()).Run({}, stop, [&](int) {
        if (++seen == 23) stop = true;
    });
    EXPECT_EQ(r.end, End::Stopped);
    EXPECT_EQ(r.stored, 23);
    EXPECT_EQ(Rows("orders", Condition::Like("OrderNo", "A1%")), 23);
    EXPECT_EQ(Rows("ordergoods", Condition::Eq("OrderNo", "A100023")), 1);
    EXPECT_GE(r.requests, 3);
}
