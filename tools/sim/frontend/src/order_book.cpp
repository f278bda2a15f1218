/*
 * Simulates an order download: request 1003 gets either a batch of up to ten orders or one order
 * looked up by number, and 8880 gets a reply with the configured date. Orders are not stored but
 * computed from their one-based index, so a batch and a lookup give the same order for the same
 * index. The only changing state is a count of the 1003 requests answered, which decides when the
 * book starts to look shorter.
 */
#include "sim/order_book.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "sim/frontend_defaults.h"

namespace sim {

namespace {
const char* const kSigns[] = {"1", "4", "5", "9"};
std::string Text(const Json::Value& v) {
    return v.isString() ? v.asString() : std::string();
}
}  // namespace

// Everything derives from i. Order 3 gets number A100003, Sign "9" (entry 3 of kSigns), time
// 00:00:03 and, as 3 is divisible by three, CYVoidOrder A100002.
Json::Value orderBookOrder(long i, int goodsPerOrder) {
    char no[32];
    std::snprintf(no, sizeof no, "A%ld", 100000 + i);
    Json::Value o(Json::objectValue);
    o["Sign"] = kSigns[std::size_t(i) % 4];
    o["PayWay"] = "K";
    o["CheckState"] = "0";
    o["PCAttachNote"] = "";
    Json::Value t(Json::objectValue);
    t["CYInstNo"] = "00000000";
    t["CYMerchNo"] = "898100000000001";
    t["OutOrderNo"] = std::string("W") + no;
    t["CYOrderNo"] = no;
    t["OrderDate"] = "2026-12-27";
    char time[16];
    std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld", (i / 3600) % 24, (i / 60) % 60, i % 60);
    t["OrderTime"] = time;
    t["Currency"] = "156";
    t["OrderType"] = "1";
    t["OrderSrc"] = "1";
    t["TransTime"] = std::string("2026-12-27 ") + time;
    t["CardNo"] = "";
    t["RecvMan"] = "收货人" + std::to_string(i);
    t["RecvManAddr"] = "测试路" + std::to_string(i) + "号";
    t["RecvManContactWay"] = "13800000000";
    t["BuyerName"] = "买家" + std::to_string(i);
    t["Carriage"] = "0";
    t["ServiceFee"] = "0";
    t["DeliverWay"] = "1";
    t["TransAdd"] = "测试地址";
    if (i % 3 == 0) t["CYVoidOrder"] = "A" + std::to_string(100000 + i - 1);
    o["TransData"] = t;
    Json::Value g(Json::objectValue);
    g["GoodsKinds"] = std::to_string(goodsPerOrder);
    g["TotalNum"] = std::to_string(goodsPerOrder);
    long total = 0;
    // Item k costs 100 * k with a quantity of one, so three items add up to 100 + 200 + 300 = 600
    // in both totals.
    for (int k = 1; k <= goodsPerOrder; ++k) {
        Json::Value line(Json::objectValue);
        line["OutGoodsID"] = "G" + std::to_string(k);
        line["GoodsName"] = "商品" + std::to_string(k);
        line["Price"] = std::to_string(100 * k);
        line["MemberPrice"] = std::to_string(100 * k);
        line["DisCountPrice"] = std::to_string(100 * k);
        line["Num"] = "1";
        line["GoodsPrice"] = std::to_string(100 * k);
        line["Remark"] = "";
        total += 100 * k;
        g["Goods" + std::to_string(k)] = line;
    }
    g["MarketPrice"] = std::to_string(total);
    g["TotalPrice"] = std::to_string(total);
    o["GoodsData"] = g;
    return o;
}

Json::Value orderBookReply(const Json::Value& m, const OrderBook& book, long nth) {
    Json::Value v = echoReply(m, "00", "交易成功");
    const std::string only = Text(m["OrderId"]);
    // The first request (nth 0) sees the full book; later ones see shrinkTo orders unless that is
    // negative.
    long size = nth > 0 && book.shrinkTo >= 0 ? book.shrinkTo : book.orders;
    if (!only.empty()) {
        // Reverses the numbering of orderBookOrder: "A100007" gives 7. The text is not empty here,
        // so skipping its first character stays inside the string.
        const long i = std::atol(only.c_str() + 1) - 100000;
        // The lookup checks against the full book, so an order cut off by shrinkTo can still be
        // found by number.
        const bool found = only[0] == 'A' && i >= 1 && i <= book.orders;
        v["OrderTotalNum"] = found ? "1" : "0";
        if (found) v["OrderData1"] = orderBookOrder(i, book.goodsPerOrder);
        return v;
    }
    // The book reports its full size in every reply; a shrunk book has fewer to give.
    v["OrderTotalNum"] = std::to_string(book.orders);
    const long have = std::atol(Text(m["HaveDownload"]).c_str());
    // HaveDownload is how many orders the client already holds. With 20 held out of 25, orders 21
    // to 25 go out as OrderData1 to OrderData5.
    for (long k = 1; k <= 10 && have + k <= size; ++k)
        v["OrderData" + std::to_string(k)] = orderBookOrder(have + k, book.goodsPerOrder);
    return v;
}

void serveOrderBook(FrontEndServer& server, const OrderBook& book) {
    // The handler works on its own copy of the book, so the caller's object may change or go away
    // afterwards.
    server.script("8880", ReplyWith{[book](const RecordedRequest&, const Json::Value& m) {
                      Json::Value v = echoReply(m, "00", "交易成功");
                      v["AppHead"]["DataTime"] = book.serverDate + " 10:00:00";
                      return v;
                  }});
    // The counter lives on the heap because an atomic cannot be copied along with the handler;
    // copies of the handler share it. Lookups by number advance it as well.
    auto count = std::make_shared<std::atomic<long>>(0);
    server.script("1003", ReplyWith{[book, count](const RecordedRequest&, const Json::Value& m) {
                      return orderBookReply(m, book, count->fetch_add(1));
                  }});
}

}  // namespace sim
