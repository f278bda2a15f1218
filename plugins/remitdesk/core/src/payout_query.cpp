#include "remitdesk/payout_query.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/daily_log.h"
#include "base/helpers.h"
#include "base/server_request.h"
#include "clientdb/client_db.h"
#include "remitdesk/book_preload.h"
#include "remitdesk/single_payout.h"
#include "remitdesk/utilities.h"

namespace remit {

namespace {

constexpr const char* kTag = "对外付款-付款查询";

// The filter fields the request always carries, empty unless filtered.
constexpr const char* kFilterKeys[] = {"ReceiveName", "ReceiveBank", "ReceiveAcc", "Status", "OrderNo",
                                       "BatchNo",     "Useage",      "StartDate",  "EndDate"};

// The reply fields of one order, in the order the page reads them.
constexpr const char* kOrderKeys[] = {
    "OrderNo",   "ReceiveName",      "ReceiveAcc",     "Amount",        "Status",      "UserName", "Transday",
    "Transtime", "Merch",            "Type",           "Transchannel",  "Rate",        "Note",     "ResCode",
    "Mphone",    "Useage",           "ReceiveNombankid", "ReceiveNombank", "ReceiveBankid", "ReceiveBank",
    "Provid",    "Areacode",         "PayName",        "PayAcc",        "PayBankid",   "PayBank",  "SmsRate",
    "BatchNo"};

// Province and city names by code, read from the store once per code until a
// city download changes the store: a page repeats a few codes, and opening the
// encrypted store costs more than the exchange.
class RegionNames {
public:
    // Names of (province, city) code pairs, in place.
    void Fill(const std::string& dbPath, std::vector<std::pair<std::string, std::string>>& codes) {
        std::lock_guard<std::mutex> hold(lock_);
        CClientDb db;
        bool open = false, tried = false;
        auto name = [&](char kind, std::string& code) {
            if (code.empty()) return;
            const std::string key = dbPath + '\x1f' + kind + code;
            const auto at = names_.find(key);
            if (at != names_.end()) {
                code = at->second;
                return;
            }
            if (!tried) open = db.Open(dbPath), tried = true;
            if (!open) return;
            const std::string found = kind == 'p' ? db.GetProvinceName(code) : db.GetCityName(code);
            names_.emplace(key, found);
            code = found;
        };
        for (auto& [prov, city] : codes) {
            name('p', prov);
            name('c', city);
        }
    }

    void Clear() {
        std::lock_guard<std::mutex> hold(lock_);
        names_.clear();
    }

private:
    std::mutex lock_;
    std::map<std::string, std::string> names_;
};

RegionNames& Regions() {
    static RegionNames names;
    return names;
}

CalendarDate Plus(const CalendarDate& d, long days) {
    return CalendarDate::FromDayNumber(d.DayNumber() + days);
}

// 0 Sunday … 6 Saturday (1970-01-01 was a Thursday).
std::string Cell(const PayoutRow& row, const char* key) {
    for (const auto& [k, v] : row)
        if (k == key) return v;
    return {};
}

int Weekday(const CalendarDate& d) {
    return int(((d.DayNumber() + 4) % 7 + 7) % 7);
}

}  // namespace

void NameRegions(const std::string& dbPath, std::vector<std::pair<std::string, std::string>>& codes) {
    Regions().Fill(dbPath, codes);
}

void ForgetRegionNames() {
    Regions().Clear();
}

DayRange DateRange(int period, const CalendarDate& today) {
    const CalendarDate first{today.year, today.month, 1};
    const int sunday = Weekday(today);
    CalendarDate start = today, end = today;
    switch (period) {
        case 1:
            start = Plus(today, -sunday);
            break;
        case 2:
            start = first;
            break;
        case 3:
            start = end = Plus(today, -1);
            break;
        case 4:
            start = Plus(today, -sunday - 7);
            end = Plus(today, -sunday - 1);
            break;
        case 5:
            end = Plus(first, -1);
            start = {end.year, end.month, 1};
            break;
        default:
            break;
    }
    return {start.Text(), end.Text()};
}

long long AmountFen(const std::string& text) {
    const double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v) || std::fabs(v) > 1e13) return 0;
    return std::llround(v * 100.0);
}

std::string NetAmount(const std::string& amount, const std::string& rate, const std::string& smsRate) {
    return FenText(AmountFen(amount) - AmountFen(rate) - AmountFen(smsRate));
}

std::vector<std::pair<std::string, std::string>> QueryFields(const QueryFilter& filter) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const char* k : kFilterKeys) {
        std::string v;
        if (filter.field == "xdrq") {
            if (std::string(k) == "StartDate") v = filter.start;
            if (std::string(k) == "EndDate") v = filter.end;
        } else if (filter.field == k) {
            v = filter.value;
        }
        fields.emplace_back(k, v);
    }
    fields.emplace_back("isTrue", "1");
    return fields;
}

PayoutPage ParsePayoutPage(const Json::Value& reply, int page, const std::string& dbPath) {
    PayoutPage out;
    out.ok = true;
    out.pageCount = std::atoi(ReplyMember(reply, "pageCount").c_str());
    const int n = std::atoi(ReplyMember(reply, "ThisBatchTotal").c_str());
    char label[160];
    std::snprintf(label, sizeof label, "第 %d 页 共 %d 页 |每页 %d 条 共 %s 条", page, out.pageCount, kQueryPageSize,
                  ReplyMember(reply, "TotalNum").c_str());
    out.label = label;
    // A reply cannot make the page build more rows than a page holds many times over.
    for (int i = 0; i < n && i < 100 * kQueryPageSize; ++i) {
        const Json::Value& u = reply["UserData" + std::to_string(i)];
        std::map<std::string, std::string> v;
        for (const char* k : kOrderKeys) v[k] = ReplyMember(u, k);
        PayoutRow row;
        row.emplace_back("CHECKSELECT", "");
        row.emplace_back("ORDERXH", std::to_string(i + 1));
        row.emplace_back("OPBUTTON", v["Status"] == "0" ? "立即付款" : "查看交易凭证");
        for (const char* k : kOrderKeys) {
            const std::string key = k;
            std::string value = v[key];
            if (key == "Type" && value == "K") value = "对外付款";
            if (key == "Transday") value = v["Transday"] + " " + v["Transtime"];
            row.emplace_back(key, value);
        }
        out.totalFen += AmountFen(v["Amount"]);
        out.rows.push_back(std::move(row));
    }
    std::vector<std::pair<std::string, std::string>> regions;
    for (const PayoutRow& row : out.rows) regions.emplace_back(Cell(row, "Provid"), Cell(row, "Areacode"));
    Regions().Fill(dbPath, regions);
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
        for (auto& [key, value] : out.rows[i]) {
            if (key == "Provid") value = regions[i].first;
            if (key == "Areacode") value = regions[i].second;
        }
    }
    return out;
}

PayoutPage QueryPayouts(const QueryFilter& filter, int page, const std::string& dbPath) {
    CServerRequest request;
    request.FillHeadFromConfig("7004", GetTimeHHMMSS(), 3);
    request.AddRequestField(2, "CurPage", std::to_string(page));
    request.AddRequestField(2, "PageSize", std::to_string(kQueryPageSize));
    for (const auto& [k, v] : QueryFields(filter)) request.AddRequestField(3, k, v);
    char message[kRequestMessageSize] = {};
    const int rc = request.SendAndUnpack(message);
    if (rc != 0) {
        PayoutPage failed;
        failed.error = message[0] ? std::string(message) : std::string("数据异常,请检查前置数据是否正确。");
        WriteLog(kTag, ("付款查询查询请求返回结果：" + failed.error).c_str());
        return failed;
    }
    return ParsePayoutPage(request.ParsedReply(), page, dbPath);
}

BatchHandOver BuildBatchHandOver(const std::vector<CheckedOrder>& orders) {
    BatchHandOver out;
    for (const CheckedOrder& o : orders) {
        auto at = [&o](const char* k) {
            const auto it = o.values.find(k);
            return it == o.values.end() ? std::string() : it->second;
        };
        const long long amount = AmountFen(at("Amount")), rate = AmountFen(at("Rate")), sms = AmountFen(at("SmsRate"));
        const long long net = amount - rate - sms;
        out.rows.push_back({{"ORDERXH", std::to_string(o.position)},
                            {"OrderNo", at("OrderNo")},
                            {"ReceiveName", at("ReceiveName")},
                            {"ReceiveAcc", at("ReceiveAcc")},
                            {"Amount", FenText(net)},
                            {"Rate", at("Rate")},
                            {"xiaoji", at("Amount")},
                            {"ReceiveBank", at("ReceiveBank")},
                            {"ReceiveBankId", at("ReceiveBankid")},
                            {"Mphone", at("Mphone")},
                            {"Useage", at("Useage")},
                            {"Note", at("Note")},
                            {"SmsRate", at("SmsRate")}});
        out.netFen += net;
        out.rateFen += rate;
        out.smsFen += sms;
        out.amountFen += amount;
    }
    return out;
}

}  // namespace remit
