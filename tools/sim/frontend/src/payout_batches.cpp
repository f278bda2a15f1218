/*
 * Answers batch payout uploads (7007) with a fee, a total and an order number per row, and builds
 * the confirmation reply for 7009. Amounts are turned from text into whole hundredths, calculated
 * as integers and formatted back. The upload handler counts batches and rows across requests, so
 * the settings can pick out a batch or a row by its running number.
 */
#include "sim/payout_batches.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sim/frontend_defaults.h"

namespace sim {

namespace {

std::string Text(const Json::Value& v) {
    return v.isString() ? v.asString() : std::string();
}

long long Fen(const std::string& text) {
    // Rounding is needed because binary fractions can fall short: "0.29" times 100 is slightly
    // below 29 and would be cut to 28.
    return std::llround(std::atof(text.c_str()) * 100.0);
}

std::string Money(long long fen) {
    char b[32];
    std::snprintf(b, sizeof b, "%lld.%02lld", fen / 100, fen % 100);
    return b;
}

std::string NextOrderNo(const char* head) {
    // One counter serves all prefixes, so the numeric part does not repeat between PL, PB and B
    // numbers.
    static std::atomic<long> next{1};
    char b[32];
    std::snprintf(b, sizeof b, "%s2026122700%06ld", head, next++);
    return b;
}

}  // namespace

Json::Value batchUploadReply(const Json::Value& m, int batch, int firstRow, const BatchUploads& script) {
    if (script.refuseAll || script.refused.count(batch)) return echoReply(m, "7007_01", "第" + std::to_string(batch) + "批数据校验失败");
    Json::Value v = echoReply(m, "7007_00", "交易成功");
    const int n = std::atoi(Text(m["TransData"]["Num"]).c_str());
    for (int i = 0; i < n; ++i) {
        const Json::Value& row = m["userData" + std::to_string(i)];
        Json::Value o(Json::objectValue);
        for (const char* key : {"ReceiveName", "ReceiveAcc", "ReceiveBank", "ReceiveBankId", "Mphone", "Useage",
                                "Amount", "SmsRate", "Note"})
            o[key] = row[key].isString() ? row[key] : Json::Value("null");
        const long long amount = Fen(Text(row["Amount"]));
        // The fee is a thousandth of the amount, rounded to the nearest hundredth, with a minimum
        // of 2.00. An amount of "5000.00" with SmsRate "0.20" gives Rate "5.00" and TradeAmount
        // "5005.20".
        const long long fee = std::max(200LL, (amount + 500) / 1000);
        o["Rate"] = Money(fee);
        o["TradeAmount"] = Money(amount + fee + Fen(Text(row["SmsRate"])));
        o["OrderNo"] = script.noOrderNo.count(firstRow + i) ? std::string() : NextOrderNo("PL");
        v["OrderNoData" + std::to_string(i)] = o;
    }
    return v;
}

void serveBatchUploads(FrontEndServer& server, const BatchUploads& script) {
    struct Count {
        std::atomic<int> batches{0}, rows{0};
    };
    auto count = std::make_shared<Count>();
    server.script("7007", ReplyWith{[script, count](const RecordedRequest&, const Json::Value& m) {
                      const int n = std::atoi(Text(m["TransData"]["Num"]).c_str());
                      // fetch_add returns the old count, so batches of 3 and 2 rows start at rows
                      // 1 and 4. Rows of a refused batch count too.
                      const int first = count->rows.fetch_add(n) + 1;
                      return batchUploadReply(m, ++count->batches, first, script);
                  }});
}

Json::Value payoutConfirmReply(const Json::Value& m) {
    const Json::Value& u = m["userData"];
    Json::Value v = echoReply(m, "7009_00", "交易成功");
    // An isMany of "0" means a batch, which gets new order and batch numbers; otherwise the
    // request's own order number is returned.
    const bool many = Text(u["isMany"]) == "0";
    const std::string order = many ? NextOrderNo("PB") : Text(m["OrderData"]["OrderNo"]);
    v["OrderNo"] = order;
    if (many) v["BatchNo"] = NextOrderNo("B");
    const std::string merch = Text(m["TransData"]["CYMerchNo"]);
    v["PrintData"] = (merch.empty() ? std::string(DemoAccount::kMerchNo) : merch) + "|" + order + "|" +
                     std::to_string(Fen(Text(u["Amount"]))) + "|";
    return v;
}

}  // namespace sim
