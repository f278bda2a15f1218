#include "remitdesk/card_rules.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/json_text.h"

namespace remit {

std::string FenText(double amount) {
    char b[64];
    std::snprintf(b, sizeof b, "%012.0f", amount * 100);
    return b;
}

int LargeAmountFlag(double limit, double amount) {
    if (std::fabs(limit) <= 1e-7) return 0;
    return limit <= amount ? 1 : 0;
}

namespace {
std::string Quoted(const std::string& text) {
    std::string q = WriteJsonCompact(Json::Value(text));
    while (!q.empty() && q.back() == '\n') q.pop_back();
    return q;
}

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}
}  // namespace

OrderInfoBlock MakeOrderBlock(const std::string& orderNo, const std::string& amountField) {
    OrderInfoBlock b;
    std::memset(&b, 0, sizeof b);
    Put(b.orderNo, orderNo);
    Put(b.orderType, "K");
    Put(b.orderSrc, "C");
    Put(b.goodsKinds, "1");
    Put(b.totalPrice, amountField);
    Put(b.marketPrice, amountField);
    Put(b.totalNum, "1");
    b.goods = 0;
    return b;
}

std::string AddonDomain(const std::string& orderText) {
    std::size_t start = 0;
    for (int bar = 0; bar < 17; ++bar) {
        const auto at = orderText.find('|', start);
        if (at == std::string::npos) return {};
        start = at + 1;
    }
    const auto end = orderText.find('|', start);
    if (end == std::string::npos) return {};
    return orderText.substr(start, end - start);
}

std::string OrderJson(const std::string& orderNo, const std::string& orderText, const std::string& user,
                      const std::string& fen) {
    // Members in the order the peer reads them, not jsoncpp's sorted order.
    const std::pair<const char*, std::string> members[] = {
        {"OrderNo", orderNo},    {"AddonDomain", AddonDomain(orderText)},
        {"OrderOperator", user}, {"OrderType", "K"},
        {"OrderSrc", "C"},       {"TotalPrice", fen}};
    std::string out = "{";
    for (const auto& [name, value] : members) {
        if (out.size() > 1) out += ",";
        out += Quoted(name) + ":" + Quoted(value);
    }
    return out + "}";
}

}  // namespace remit
