/*
 * Scripts two front-end services: booth downloads in batches of up to ten under 0001, and the
 * amount with its fee under 3005. The booth answer depends only on the request and the catalogue,
 * because the client's own HasDownloadNum picks the batch, the refusal and the booth numbers. Both
 * handlers capture their settings by value, so they do not depend on the caller's variables after
 * installation.
 */
#include "sim/booth_catalogue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "sim/frontend_defaults.h"
#include "sim/goods_catalogue.h"

namespace sim {

namespace {
std::string text(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }
}  // namespace

Json::Value boothCatalogueReply(const Json::Value& m, const BoothCatalogue& c) {
    // A missing or non-string count reads as 0, which means the first batch.
    const long done = std::atol(text(m["GoodsData"]["HasDownloadNum"]).c_str());
    if (done == 0 && !c.refusal.empty()) return echoReply(m, "01", c.refusal);
    // The set is keyed by the number of booths already downloaded, so 10 refuses the request that
    // follows a full first batch.
    if (c.refusedBatches.count(done)) return echoReply(m, "01", "本批次下载失败");
    Json::Value v = echoReply(m, "00", "交易成功");
    // With 23 booths and 20 done this gives 3, booths 21 to 23 as BoothData1 to BoothData3; a
    // count at or past the total gives 0, not a negative number.
    const long count = std::max(0L, std::min(10L, c.total - done));
    v["ThisBatchNum"] = std::to_string(count);
    v["TotalNum"] = std::to_string(c.total);
    for (long k = 1; k <= count; ++k) {
        const long i = done + k;
        Json::Value b(Json::objectValue);
        b["boothId"] = "BID" + std::to_string(i);
        b["boothbId"] = "A" + std::to_string(i);
        b["boothName"] = "展位" + std::to_string(i) + "号";
        v["BoothData" + std::to_string(k)] = b;
    }
    return v;
}

void serveBoothCatalogue(FrontEndServer& server, BoothCatalogue catalogue) {
    server.script("0001", ReplyWith{[catalogue](const RecordedRequest&, const Json::Value& m) {
                      if (text(m["TransData"]["MsgType"]) == "1") return boothCatalogueReply(m, catalogue);
                      return goodsCatalogueReply(m, 0);
                  }});
}

void serveFeeRule(FrontEndServer& server, double rate, double minimum) {
    server.script("3005", ReplyWith{[rate, minimum](const RecordedRequest&, const Json::Value& m) {
                      const std::string amount = text(m["TransDataReq"]["transMoney"]);
                      char* end = nullptr;
                      const double value = std::strtod(amount.c_str(), &end);
                      // strtod stops at the first character it cannot use, so "12a" is refused
                      // here; empty text needs its own test because it also ends at the
                      // terminator.
                      if (amount.empty() || *end != '\0') return echoReply(m, "01", "交易金额格式错误");
                      Json::Value v = echoReply(m, "00", "交易成功");
                      char total[64];
                      // At rate 0.006 and minimum 1, 100 becomes "101.00" (the minimum applies)
                      // and 1000 becomes "1006.00".
                      std::snprintf(total, sizeof total, "%.2f", value + std::max(value * rate, minimum));
                      v["TransDataRsp"]["transMoney"] = total;
                      return v;
                  }});
}

}  // namespace sim
