#include "sim/goods_catalogue.h"

#include <algorithm>
#include <cstdlib>

#include "sim/frontend_defaults.h"

namespace sim {

namespace {
std::string text(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }
}  // namespace

Json::Value goodsCatalogueReply(const Json::Value& m, long total, const std::string& idPrefix) {
    GoodsCatalogue c;
    c.total = total;
    c.idPrefix = idPrefix;
    return goodsCatalogueReply(m, c);
}

Json::Value goodsCatalogueReply(const Json::Value& m, const GoodsCatalogue& c) {
    const long done = std::atol(text(m["GoodsData"]["HasDownloadNum"]).c_str());
    if (std::find(c.refusedBatches.begin(), c.refusedBatches.end(), done) != c.refusedBatches.end())
        return echoReply(m, "96", "系统忙");
    Json::Value v = echoReply(m, "00", "交易成功");
    long first = done == 0 ? 0 : done + 1, last = std::min(c.total, done + 20);
    if (c.followUpsFrom == 20 && c.total > 20) {
        first = done;
        last = std::min(c.total - 1, done + 19);
    }
    v["TotalNum"] = std::to_string(c.total);
    for (long i = first; i <= last; ++i) {
        Json::Value g(Json::objectValue);
        g["CYMerchNo"] = text(m["TransData"]["CYMerchNo"]);
        g["KindsNo"] = "01";
        g["KindsName"] = "测试类";
        g["GoodsID"] = c.idPrefix + std::to_string(100000 + i);
        g["GoodsName"] = "测试商品" + std::to_string(i);
        g["Price"] = std::to_string(i + 1) + ".00";
        g["StoreStauts"] = "1";
        g["StoreNum"] = "100";
        g["ShelfFlag"] = "1";
        g["GoodsIntro"] = "测试商品";
        g["PhotoPath"] = "";
        g["PhotoName1"] = "";
        g["PhotoIntro1 "] = "";
        v["GoodsList" + std::to_string(i)] = g;
    }
    return v;
}

void serveGoodsCatalogue(FrontEndServer& server, long total, const std::string& idPrefix) {
    GoodsCatalogue c;
    c.total = total;
    c.idPrefix = idPrefix;
    serveGoodsCatalogue(server, c);
}

void serveGoodsCatalogue(FrontEndServer& server, const GoodsCatalogue& catalogue) {
    server.script("0001", ReplyWith{[catalogue](const RecordedRequest&, const Json::Value& m) {
                      return goodsCatalogueReply(m, catalogue);
                  }});
}

}  // namespace sim
