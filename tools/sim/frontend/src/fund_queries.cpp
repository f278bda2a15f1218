#include "sim/fund_queries.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <ctime>
#include <thread>

#include "sim/frontend_defaults.h"

namespace sim {

namespace {
std::string Text(const Json::Value& v) {
    return v.isString() ? v.asString() : std::string();
}
// Days since 1970 of a "yyyy-mm-dd" text; -1 when it is not one.
long DayOf(const std::string& s) {
    int y = 0, m = 0, d = 0;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31) return -1;
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}
}  // namespace

FundQueries::FundQueries(FrontEndServer& server) {
    server.script("7016", ReplyWith{[this](const RecordedRequest&, const Json::Value& m) { return reply7016(m); }});
    server.script("5001", ReplyWith{[this](const RecordedRequest&, const Json::Value& m) { return reply5001(m); }});
}

std::string FundQueries::today() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char b[16];
    std::strftime(b, sizeof b, "%Y-%m-%d", &t);
    return b;
}

void FundQueries::add(Row row) {
    std::lock_guard<std::mutex> hold(lock_);
    rows_.push_back(std::move(row));
}

void FundQueries::seed(int n, const std::string& date) {
    static const char* const codes[] = {"Y", "N", "P", "", "A"};
    std::lock_guard<std::mutex> hold(lock_);
    for (int i = 0; i < n; ++i) {
        const int k = int(rows_.size()) + 1;
        char no[40], amount[24], time[16];
        std::snprintf(no, sizeof no, "F%s%05d", date.substr(0, 4).c_str(), k);
        std::snprintf(amount, sizeof amount, "%d.%02d", 10 + k, k % 100);
        std::snprintf(time, sizeof time, "%02d:%02d:00", 8 + k % 12, k % 60);
        rows_.push_back({no, "10000001", amount, date, time, "G", codes[(k - 1) % 5], "cashier"});
    }
}

Json::Value FundQueries::reply7016(const Json::Value& m) {
    std::lock_guard<std::mutex> hold(lock_);
    if (knobs_.refusePage) return echoReply(m, "7016_01", "查询失败");
    const Json::Value& u = m["userData"];
    const std::string no = Text(u["OrderNo"]);
    const bool todayOnly = Text(u["Isduty"]) == "0";
    const long from = todayOnly ? DayOf(today()) : DayOf(Text(u["StartTime"]));
    const long to = todayOnly ? from : DayOf(Text(u["EndTime"]));
    std::vector<const Row*> hits;
    for (const Row& r : rows_) {
        const long day = DayOf(r.date);
        if ((no.empty() || r.orderNo.find(no) != std::string::npos) && day >= from && day <= to) hits.push_back(&r);
    }
    const int size = std::max(1, std::atoi(Text(m["TransData"]["PageSize"]).c_str()));
    const int page = std::atoi(Text(m["TransData"]["CurPage"]).c_str());
    const int count = int((hits.size() + size - 1) / size);
    Json::Value v = echoReply(m, "7016_00", "交易成功");
    v["pageCount"] = knobs_.nullCounts ? "null" : std::to_string(count);
    v["TotalNum"] = knobs_.nullCounts ? "null" : std::to_string(hits.size());
    int shown = 0;
    for (int i = (page - 1) * size; page >= 1 && i < int(hits.size()) && shown < size; ++i, ++shown) {
        const Row& r = *hits[i];
        Json::Value& o = v["UserData" + std::to_string(shown)];
        o["OrderNo"] = r.orderNo;
        o["TermNo"] = r.termNo;
        o["Amount"] = r.amount;
        o["Time"] = r.date + " " + r.time;
        o["AccType"] = r.accType;
        o["Prcode"] = r.prcode;
        o["Operator"] = r.operatorName;
    }
    v["ThisBatchTotal"] = std::to_string(shown);
    return v;
}

Json::Value FundQueries::reply5001(const Json::Value& m) {
    bool slow;
    {
        std::lock_guard<std::mutex> hold(lock_);
        slow = !knobs_.slowBegin.empty() && knobs_.slowBegin == Text(m["BeginDate"]);
    }
    if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::lock_guard<std::mutex> hold(lock_);
    if (knobs_.refuseSummary) return echoReply(m, "5001_01", "报表服务暂不可用");
    Json::Value v = echoReply(m, "5001_00", "交易成功");
    if (knobs_.noDataList) return v;
    const long days = std::max(1L, DayOf(Text(m["EndDate"])) - DayOf(Text(m["BeginDate"])) + 1);
    Json::Value& list = v["DataList"] = Json::Value(Json::arrayValue);
    auto item = [&](const std::string& name, double amount, long count) {
        Json::Value o;
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", amount);
        o["Val0"] = name;
        o["Val1"] = knobs_.zeroAmounts ? std::string("0") : std::string(b);
        o["Val2"] = std::to_string(count);
        list.append(o);
    };
    const char* const kinds[] = {"现金", "银行卡", "对外付款", "手机充值", "储值卡充值", "储值卡消费"};
    for (int k = 0; k < 6; ++k) {
        item(std::string(kinds[k]) + "收款", days * (k + 1) * 10.0, days * (k + 1));
        if (k == 0 && knobs_.twoCash) item("现金退款", days * 1.5, days);
        if (k == 1 && knobs_.twoBankCards) item("银行卡退款", days * 2.5, days);
    }
    return v;
}

}  // namespace sim
