/*
 * Simulates a list of payout orders that can be searched page by page (7004) and paid one at a
 * time (7009). Orders are computed from their index and never stored; the ledger remembers only
 * the indexes that were paid. The list lays this set over the computed orders, so a payment
 * accepted by 7009 shows as Status "1" in the next 7004 reply. Both handlers share the state under
 * one mutex.
 */
#include "sim/payout_orders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <set>

#include "sim/frontend_defaults.h"

namespace sim {

namespace {

std::string Text(const Json::Value& v) {
    return v.isString() ? v.asString() : std::string();
}

std::string Padded(long n, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*ld", width, n);
    return text;
}

// The day `back` days before 2026-12-27.
std::string DayBefore(long back) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    // The day may drop to zero or below; mktime turns it into the right date. With back = 27, day
    // 0 of December becomes 30 November.
    tm.tm_mday = 27 - int(back);
    // Midday keeps a daylight-saving shift of an hour from moving the result to another date.
    tm.tm_hour = 12;
    std::mktime(&tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

std::string OrderNo(long i) {
    return "K20261227" + Padded(i, 11);
}

// The order index of a number this book gave, else 0.
long IndexOf(const std::string& orderNo, const PayoutBook& book) {
    // Nine characters of prefix and eleven digits make 20. Index 0 is never a real order, so it
    // can stand for "not found".
    if (orderNo.size() != 20 || orderNo.compare(0, 9, "K20261227") != 0) return 0;
    const long i = std::atol(orderNo.c_str() + 9);
    return i >= 1 && i <= book.orders ? i : 0;
}

bool Matches(const Json::Value& order, const Json::Value& filter) {
    // Names, bank, account and purpose match on any part of the text, while status and numbers
    // must be equal. An empty or missing filter lets everything through.
    for (const char* part : {"ReceiveName", "ReceiveBank", "ReceiveAcc", "Useage"}) {
        const std::string want = Text(filter[part]);
        if (!want.empty() && Text(order[part]).find(want) == std::string::npos) return false;
    }
    for (const char* whole : {"Status", "OrderNo", "BatchNo"}) {
        const std::string want = Text(filter[whole]);
        if (!want.empty() && Text(order[whole]) != want) return false;
    }
    // Dates in year-month-day form sort as text in calendar order, so plain comparison works. Both
    // end days are included.
    const std::string day = Text(order["Transday"]), from = Text(filter["StartDate"]), to = Text(filter["EndDate"]);
    if (!from.empty() && day < from) return false;
    if (!to.empty() && day > to) return false;
    return true;
}

Json::Value PageReply(const Json::Value& m, const PayoutBook& book, const std::set<long>& paid) {
    const Json::Value& t = m["TransData"];
    const Json::Value& filter = m["userData"];
    const long page = std::max(1L, std::atol(Text(t["CurPage"]).c_str()));
    const long size = std::max(1L, std::atol(Text(t["PageSize"]).c_str()));
    Json::Value v = echoReply(m, "7004_00", "交易成功");
    long matched = 0, n = 0;
    for (long i = 1; i <= book.orders; ++i) {
        Json::Value order = payoutOrder(i);
        // Must come before the filter, so that a paid order is found under Status "1" and no
        // longer under "0".
        if (paid.count(i)) order["Status"] = "1";
        if (!Matches(order, filter)) continue;
        ++matched;
        // All matches are counted for the totals, but only those in the page window are sent. Page
        // 2 with size 10 takes matches 11 to 20, as UserData0 to UserData9.
        if (matched > (page - 1) * size && matched <= page * size) v["UserData" + std::to_string(n++)] = order;
    }
    v["pageCount"] = std::to_string((matched + size - 1) / size);
    v["TotalNum"] = std::to_string(matched);
    v["ThisBatchTotal"] = std::to_string(n);
    return v;
}

}  // namespace

// A pure function of i, which lets the payment handler rebuild what the list showed. Order 5 has
// number K2026122700000000005, Amount "198.95" (10.00 + 188.95), Status "0" and the date
// 2026-12-27.
Json::Value payoutOrder(long i) {
    Json::Value r(Json::objectValue);
    static const char* purposes[] = {"货款", "工资", "报销"};
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", 10.0 + double(i * 3779 % 500000) / 100.0);
    r["OrderNo"] = OrderNo(i);
    r["ReceiveName"] = "收款人" + std::to_string(i);
    r["ReceiveAcc"] = "62258801" + Padded(i * 7 % 100000000000L, 11);
    r["Amount"] = amount;
    r["Status"] = std::to_string(i % 5);
    r["UserName"] = "cashier";
    // Five orders share a day: 1 to 5 fall on 2026-12-27, 6 to 10 on the day before.
    r["Transday"] = DayBefore((i - 1) / 5);
    r["Transtime"] = "10:" + Padded(i % 60, 2) + ":" + Padded(i * 7 % 60, 2);
    r["Merch"] = DemoAccount::kMerchNo;
    r["Type"] = "K";
    r["Transchannel"] = "a";
    r["Rate"] = "2.00";
    r["Note"] = i % 2 ? "" : "备注" + std::to_string(i);
    r["ResCode"] = i % 5 == 2 ? "96" : "00";
    r["Mphone"] = i % 2 ? "138" + Padded(i % 100000000, 8) : "";
    r["Useage"] = purposes[i % 3];
    r["ReceiveNombankid"] = "102";
    r["ReceiveNombank"] = "中国工商银行";
    r["ReceiveBankid"] = "1025810" + Padded(i % 100000, 5);
    r["ReceiveBank"] = "中国工商银行测试第" + std::to_string(i % 97) + "支行";
    r["Provid"] = "44";
    r["Areacode"] = "5820";
    // Every third order has no payer, and its four payer fields are then empty together.
    const bool payer = i % 3 != 0;
    r["PayName"] = payer ? "付款人" + std::to_string(i % 7) : "";
    r["PayAcc"] = payer ? "62170033" + Padded(i % 7, 11) : "";
    r["PayBankid"] = payer ? "105581000001" : "";
    r["PayBank"] = payer ? "中国建设银行测试支行" : "";
    r["SmsRate"] = i % 2 ? "0.20" : "0.00";
    // Only every fourth order belongs to a batch. Orders 40, 44 and so on up to 76 share
    // PL2026000001.
    r["BatchNo"] = i % 4 == 0 ? "PL2026" + Padded(i / 40, 6) : "";
    return r;
}

Json::Value payoutPageReply(const Json::Value& m, const PayoutBook& book) {
    return PageReply(m, book, {});
}

struct PayoutLedger::State {
    PayoutBook book;
    mutable std::mutex lock;
    std::set<long> paid;
};

PayoutLedger::PayoutLedger(FrontEndServer& server, const PayoutBook& book) : state_(std::make_shared<State>()) {
    state_->book = book;
    // The handlers hold shared ownership of the state, not a pointer to the ledger, so they stay
    // valid after the ledger is destroyed.
    auto state = state_;
    server.script("7004", ReplyWith{[state](const RecordedRequest&, const Json::Value& m) {
                      std::lock_guard<std::mutex> hold(state->lock);
                      return PageReply(m, state->book, state->paid);
                  }});
    server.script("7009", ReplyWith{[state](const RecordedRequest&, const Json::Value& m) {
                      const Json::Value& u = m["userData"];
                      if (Text(u["isMany"]) != "1" || Text(u["Num"]) != "1")
                          return echoReply(m, "7009_04", "不支持的付款方式");
                      const std::string orderNo = Text(m["OrderData"]["OrderNo"]);
                      // The lock is held from the lookup to the insert, so two simultaneous
                      // requests cannot both pay the same order.
                      std::lock_guard<std::mutex> hold(state->lock);
                      const long i = IndexOf(orderNo, state->book);
                      if (i == 0) return echoReply(m, "7009_01", "订单不存在");
                      const Json::Value order = payoutOrder(i);
                      // Only orders whose computed Status is "0" can be paid, and only once; a
                      // repeated request gets 7009_02.
                      if (state->paid.count(i) || Text(order["Status"]) != "0")
                          return echoReply(m, "7009_02", "订单状态异常");
                      // The amounts are compared as text, so "198.950" is refused for an order of
                      // "198.95".
                      if (Text(u["Amount"]) != Text(order["Amount"])) return echoReply(m, "7009_03", "付款金额不符");
                      state->paid.insert(i);
                      Json::Value v = echoReply(m, "7009_00", "交易成功");
                      // Order 5 prints 19895; rounding makes up for products that land just below
                      // the whole number.
                      const long fen = std::lround(std::atof(Text(order["Amount"]).c_str()) * 100);
                      v["PrintData"] = std::string(DemoAccount::kMerchNo) + "|" + orderNo + "|" + std::to_string(fen) + "|";
                      return v;
                  }});
}

long PayoutLedger::paid() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return long(state_->paid.size());
}

}  // namespace sim
