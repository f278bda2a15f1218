#include "mainwnd/bankpay_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/json_text.h"

namespace bankpay {

namespace {
constexpr long long kMinimumFen = 100;
constexpr long long kMaximumFen = 50000000;

// Copies text into a zero-padded field of n bytes (cut to n).
void Put(char* field, std::size_t n, const std::string& text) {
    std::memset(field, 0, n);
    std::memcpy(field, text.data(), std::min(n, text.size()));
}

std::string RightAligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
}  // namespace

AmountCheck CheckAmount(const std::string& text, double* amount) {
    if (text.empty()) return AmountCheck::Empty;
    const double value = std::atof(text.c_str());
    if (amount) *amount = value;
    // Compared in whole fen, so that 500000.00 typed as text is not lost to rounding.
    const long long fen = std::llround(value * 100.0);
    if (!(value == value) || fen < kMinimumFen) return AmountCheck::BelowMinimum;
    if (fen > kMaximumFen) return AmountCheck::AboveMaximum;
    return AmountCheck::Ok;
}

std::string FormatAmount(double amount) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2lf", amount);
    return buffer;
}

std::string AmountInFen(double amount) {
    std::string text = FormatAmount(amount);
    text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
    return text.size() >= 12 ? text : std::string(12 - text.size(), '0') + text;
}

OrderInfoBlock MakeOrderInfoBlock(const std::string& fen) {
    OrderInfoBlock b;
    std::memset(&b, 0, sizeof b);
    Put(b.orderType, sizeof b.orderType, "N");
    Put(b.orderSrc, sizeof b.orderSrc, "C");
    Put(b.goodsKinds, sizeof b.goodsKinds, "1");
    Put(b.totalPrice, sizeof b.totalPrice, fen);
    Put(b.marketPrice, sizeof b.marketPrice, fen);
    Put(b.totalNum, sizeof b.totalNum, "1");
    return b;
}

void SetBlockOrderNo(OrderInfoBlock& block, const std::string& orderNo) {
    Put(block.orderNo, sizeof block.orderNo, orderNo);
}

namespace {
std::string Compact(const Json::Value& v) {
    std::string text = WriteJsonCompact(v);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}
}  // namespace

std::string BuildOrderText(const std::string& checkText, const OrderGoods& goods, const std::string& amount,
                           const std::string& fen) {
    Json::Value v(Json::objectValue);
    v["AddonDomain"] = checkText;
    v["OrderType"] = "N";
    v["OrderSrc"] = "C";
    v["GoodsKinds"] = "1";
    v["TotalNum"] = "1";
    v["TotalPrice"] = fen;
    v["MarketPrice"] = fen;
    Json::Value g(Json::objectValue);
    g["OutGoodsID"] = goods.id;
    g["GoodsNo"] = goods.id;
    g["GoodsName"] = goods.name;
    g["Price"] = amount;
    g["GoodsPrice"] = amount;
    g["Num"] = "1";
    g["DisCountPrice"] = "";
    g["MemberPrice"] = "";
    g["Remark"] = "";
    v["good1"] = g;
    return Compact(v);
}

std::string PutOrderNo(const std::string& orderText, const std::string& orderNo) {
    Json::Value v;
    if (!ParseJsonText(orderText, v) || !v.isObject()) v = Json::Value(Json::objectValue);
    if (v.isMember("OrderNo")) return orderText;
    v["OrderNo"] = orderNo;
    return Compact(v);
}

Json::Value BuildOrderRequestBody(const OrderRequestValues& r) {
    Json::Value m(Json::objectValue);
    Json::Value& td = m["TransData"];
    td["CYInstNo"] = "00000000";
    td["CYMerchNo"] = r.merchNo;
    td["OrderCreator"] = r.userName;
    td["OutOrderNo"] = r.outOrderNo;
    td["OrderDate"] = r.date;
    td["OrderTime"] = r.time;
    td["Currency"] = "156";
    td["OrderType"] = "N";
    td["OrderSrc"] = "O";
    for (const char* empty : {"RecvMan", "RecvManAddr", "RecvManContactWay", "Telephone", "E_mail", "Postcode",
                              "BuyerName", "DetailAddr2", "BuyContactWay", "FixedPhone2", "Email", "Postcode2",
                              "Carriage", "IndentRemark", "InvoiceInfo"})
        td[empty] = "";
    Json::Value& gd = m["GoodsData"];
    gd["TotalPrice"] = r.fen;
    gd["GoodsKinds"] = "1";
    gd["TotalNum"] = "1";
    Json::Value& g = gd["Goods1"];
    g["Price"] = r.fen;
    g["GoodsPrice"] = r.fen;
    g["OutGoodsID"] = r.goods.id;
    g["GoodsName"] = r.goods.name;
    g["Num"] = "1";
    g["DisCountPrice"] = "";
    g["MemberPrice"] = "";
    g["Remark"] = "";
    m["ThirdData"] = "";
    return m;
}

std::string BuildReceiptText(const ReceiptValues& v) {
    const std::string stars(32, '*');
    std::string t;
    t += "        " + v.merchName + "\n";
    t += "收银员：" + v.userName + "\n";
    t += "单号：" + v.orderNo + "\n";
    t += "日期：" + v.time + "\n";
    t += stars + "\n";
    t += "商品名称 数量    单价       金额\n";
    t += v.goodsLines;
    t += stars + "\n";
    t += RightAligned("合计 RMB：" + v.amount, 32) + "\n";
    t += RightAligned("共收 RMB：" + v.amount, 32) + "\n";
    t += "\n\n";
    t += "    谢谢惠顾　欢迎下次光临" + std::string(6, '\n');
    return t;
}

std::string ErrorCodeLine(std::string first, std::string second) {
    if (first.empty()) first = "(null)";
    if (second.empty()) second = "(null)";
    return "错误码：[ " + first + "] [ " + second + "]";
}

}  // namespace bankpay
