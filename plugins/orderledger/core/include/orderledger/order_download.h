#pragma once

#include <json/value.h>

#include <atomic>
#include <functional>
#include <string>

#include "clientdb/records.h"

namespace orders {

using clientdb::FullOrder;
using clientdb::OrderGoodsInsert;

inline constexpr int kBatch = 10;

// Who asks and where: from the host record the plug-in keeps.
struct Settings {
    std::string url;      // front end: 8880
    std::string downUrl;  // download address: 1003
    std::string programDir;
    std::string merchNo;
    std::string termNo;
    std::string userName;
    int timeoutSeconds = 30;
    // The pause after an order already stored (the shipped 10 ms; 0 in tests).
    int knownOrderPauseMs = 10;
};

// What to ask for: mode 0 today's orders; mode 1 the refresh filter's range
// ("所有订单" all) and pay state ("所有状态", "未付款", "已付款").
struct Request {
    int mode = 0;
    std::string range;
    std::string startDate, endDate;
    std::string state;
    std::string orderNo;  // WEBNO: sent once as OrderId
};

// The 1003 text: batch -1 is the first request, b >= 0 the later ones.
std::string BuildOrderRequest(const Settings& s, const Request& r, const std::string& serverDate, int batch,
                              const std::string& orderId);

// A member's text: strings as they are, other values as their JSON text,
// "(null)" when absent.
std::string MemberText(const Json::Value& object, const char* name);
// "YYYY-MM-DD HH:MM:SS" from the order's date and time, short texts never
// read past their end.
std::string OrderDateTime(const std::string& date, const std::string& time);
// An amount in fen as yuan with two decimals.
std::string FenToYuan(const std::string& fen);
// The orders row of an order object; `flag` is filled by the caller.
FullOrder MapOrder(const Json::Value& order, const std::string& termNo);
// Goods line i (from 1) of an order object.
OrderGoodsInsert MapGoodsLine(const Json::Value& order, int i);

// client.db in the program directory.
std::string StorePathOf(const std::string& programDir);

enum class End { Finished, Failed, PartlyFailed, Stopped };

struct Result {
    End end = End::Failed;
    std::string boxText;  // what to tell the user (empty: nothing but the finish)
    int requests = 0;     // 1003 requests sent
    int stored = 0;       // orders written
    long total = 0;       // OrderTotalNum of the first reply
};

// The download without windows: 8880 for the server's date, then 1003 for
// the orders in batches of ten. Each reply's orders and goods go into the
// store in one transaction; a stop is honoured after the current order.
class Download {
public:
    using Progress = std::function<void(int percent)>;
    explicit Download(Settings settings) : settings_(std::move(settings)) {}
    Result Run(const Request& request, const std::atomic<bool>& stop, const Progress& progress);

private:
    Settings settings_;
};

}  // namespace orders
