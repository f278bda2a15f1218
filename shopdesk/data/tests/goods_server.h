#pragma once

// A front end whose 0001 serves a catalogue of any size in the batches the
// client asks for: GoodsList<i> for rows 0 to N, the first answer holding rows
// 0 to min(N, 20) and each later one the 20 after HasDownloadNum.

#include <json/value.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"

namespace goods_test {

inline std::string Text(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }

inline Json::Value GoodsAnswer(const Json::Value& m, long total, const std::string& tag = "G") {
    Json::Value v = sim::echoReply(m, "00", "交易成功");
    const long done = std::atol(Text(m["GoodsData"]["HasDownloadNum"]).c_str());
    const long first = done == 0 ? 0 : done + 1;
    const long last = std::min(total, done + 20);
    v["TotalNum"] = std::to_string(total);
    for (long i = first; i <= last; ++i) {
        Json::Value g(Json::objectValue);
        g["CYMerchNo"] = Text(m["TransData"]["CYMerchNo"]);
        g["KindsNo"] = "01";
        g["KindsName"] = "测试类";
        g["GoodsID"] = tag + std::to_string(100000 + i);
        g["GoodsName"] = "测试商品" + std::to_string(i);
        g["Price"] = std::to_string(i + 1) + ".00";
        g["StoreStauts"] = "1";
        g["StoreNum"] = "100";
        g["ShelfFlag"] = "1";
        g["GoodsIntro"] = "介绍";
        g["PhotoPath"] = "";
        g["PhotoName1"] = "";
        v["GoodsList" + std::to_string(i)] = g;
    }
    return v;
}

inline void ServeGoods(sim::FrontEndServer& fe, long total, const std::string& tag = "G") {
    fe.script("0001", sim::ReplyWith{[total, tag](const sim::RecordedRequest&, const Json::Value& m) {
                  return GoodsAnswer(m, total, tag);
              }});
}

}  // namespace goods_test
