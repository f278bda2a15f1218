#include "orderledger/order_road.h"

#include <json/value.h>

#include <cstdio>
#include <cstdlib>

#include "base/fen_text.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "base/url_opener.h"

namespace orders {

Road RoadOf(const std::string& typeText, bool pay) {
    if (typeText == "对外付款") return Road::Payout;
    if (!pay && typeText == "资金归集") return Road::FundCollection;
    return Road::Viewer;
}

bool HasPayWay(const HostContext& ctx) {
    // Bank card, cash, member card, the two prepaid cards, the QR wallet.
    for (int i : {0, 1, 2, 3, 4, 5})
        if (ctx.m_bPayWay[i]) return true;
    return false;
}

PayAmounts SplitPayText(const std::string& text) {
    const std::size_t first = text.find('&'), last = text.rfind('&');
    if (first == std::string::npos) return {"", "", text};
    return {text.substr(0, first), first == last ? std::string() : text.substr(first + 1, last - first - 1),
            text.substr(last + 1)};
}

std::string OrderInfoText(const std::string& orderNo, const clientdb::OrderWithGoods& order, const std::string& note,
                          const std::string& appendValue, const std::string& operatorName) {
    Json::Value info(Json::objectValue);
    info["OrderNo"] = orderNo;
    info["OrderType"] = order.OrderType;
    info["AddonDomain"] = !note.empty() && note != "(null)" ? note : appendValue;
    info["OrderOperator"] = operatorName;
    info["OrderSrc"] = order.OrderSrc;
    info["GoodsKinds"] = order.GoodsKinds;
    info["TotalPrice"] = AmountToFen12(order.amount);
    info["MarketPrice"] = AmountToFen12(order.MarketPrice);
    info["TotalNum"] = order.TotalNum;
    int k = 0;
    for (const clientdb::OrderGoodsLine& line : order.lines) {
        Json::Value g(Json::objectValue);
        g["OutGoodsID"] = line.GoodsID;
        g["GoodsName"] = line.GoodsName;
        g["Price"] = AmountToFen12(line.MarketPrice);
        g["Num"] = line.num;
        g["GoodsPrice"] = AmountToFen12(line.Subtotal);
        g["DisCountPrice"] = AmountToFen12(line.PrePrice);
        g["MemberPrice"] = AmountToFen12(line.MemberPrice);
        g["GoodsNo"] = line.GoodsID;
        g["Remark"] = line.Remark;
        info["good" + std::to_string(++k)] = g;
    }
    std::string text = WriteJsonCompact(info);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string SavedOrderRequest(const std::string& merchNo, const std::string& orderNo, const std::string& userName) {
    Json::Value r(Json::objectValue);
    r["AppHead"] = FillAppHead("1002");
    r["CYInstNo"] = "00000000";
    r["CYMerchNo"] = merchNo;
    r["CYOrderNo"] = orderNo;
    r["OutOrderNo"] = "";
    r["Type"] = "1";
    r["trans_type"] = "N";
    r["UserName"] = userName;
    std::string text = WriteJsonCompact(r);
    if (text.empty() || text.back() != '\n') text += '\n';
    return text;
}

std::string T0AfterPayment(const std::string& available, const std::string& money) {
    const long long left = std::atoll(AmountToFen12(available).c_str()) - std::atoll(AmountToFen12(money).c_str());
    if (left <= 0) return "0.00";
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%02lld", left / 100, left % 100);
    return text;
}

std::string VoucherLookupBody(const std::string& orderNo) {
    return "no=" + PercentEncode(orderNo);
}

}  // namespace orders
