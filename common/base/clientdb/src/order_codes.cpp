// The one-letter order codes and the words shown for them.

#include "clientdb/client_db.h"

namespace clientdb {
namespace {

// Turns the one-letter codes stored with an order into the words the order list shows. Each code
// family has a constant table that Find scans by the first byte of the code, so "10" reads as '1',
// and an empty code finds nothing. The getters share no state and can be called in any order, but
// they treat an unknown code differently: some write a fallback word, others leave the caller's
// string as it was.
char First(std::string_view code) {
    return code.empty() ? '\0' : code[0];
}

struct CodeText {
    char code;
    const char* text;
};

// Case matters: 'S' and 's' are different types. kOrderTypeChoices in order_queries.cpp matches
// its own copy of these words as exact text, so a word changed here must change there too.
constexpr CodeText kOrderTypes[] = {{'1', "备货星"},
                                    {'C', "备货星"},
                                    {'N', "柜台收银"},
                                    {'A', "自助广告"},
                                    {'O', "积分消费"},
                                    {'B', "摊易收收银"},
                                    {'P', "接收订单"},
                                    {'D', "商户储值卡充值"},
                                    {'Q', "账单付款"},
                                    {'E', "信用卡还款"},
                                    {'R', "消费撤销"},
                                    {'F', "资金归集"},
                                    {'S', "手机支付"},
                                    {'G', "集金匣"},
                                    {'U', "充值"},
                                    {'H', "网上订单"},
                                    {'W', "网关付款"},
                                    {'J', "机票预订"},
                                    {'X', "商户储值卡制卡申请"},
                                    {'K', "对外付款"},
                                    {'Y', "速清账"},
                                    {'M', "电影票订票"},
                                    {'Z', "手机充值"},
                                    {'s', "商户储值卡消费"}};

constexpr CodeText kPayWays[] = {{'1', "现金"},     {'C', "现金"},        {'2', "银行卡"},
                                 {'G', "银行卡"},   {'3', " 商户储值卡"}, {'4', "微信收银"},
                                 {'5', "微信刷卡"}, {'6', "支付宝收银"},  {'7', "支付宝付款"}};

constexpr CodeText kClientTypes[] = {{'C', "PC客户端"},   {'H', "岑越网商城"}, {'J', "岚帆台网页"},
                                     {'M', "苹果客户端"}, {'m', "苹果客户端"}, {'O', "第三方机构"},
                                     {'S', "安卓客户端"}, {'W', "无线pos机"}};

constexpr CodeText kDeliverWays[] = {{'0', "客户自提"}, {'1', "商户送货"}, {'2', "物流配送"}};

constexpr CodeText kAuditStates[] = {
    {'0', "未审核"}, {'1', "审核通过"}, {'2', "审核未通过"}, {'3', "无效订单"}, {'4', "删除订单"}};

// Returns a pointer to a literal, valid for the whole run, or nullptr when the code is empty or
// not in the table.
template <std::size_t N>
const char* Find(const CodeText (&table)[N], std::string_view code) {
    const char c = First(code);
    if (c == '\0') return nullptr;
    for (const auto& e : table)
        if (e.code == c) return e.text;
    return nullptr;
}

}  // namespace

void CClientDb::GetOrderSourceText(std::string& out, std::string_view OrderType) {
    const char* t = Find(kOrderTypes, OrderType);
    out = t ? t : "未知";
}

// Any state but '4' and '5', an empty one included, reads as unpaid.
void CClientDb::GetPayStateText(std::string& stateText, std::string& payWayText, std::string_view OrderType,
                                std::string_view PayState, std::string_view PayWay) {
    const char state = First(PayState);
    stateText = state == '4' ? "已付款" : state == '5' ? "已冲正" : "未付款";
    // Cleared before the early return, so an order that is not paid shows no way of payment left
    // from earlier.
    payWayText.clear();
    if (state != '4') return;
    const char type = First(OrderType);
    if (type == 'F' || type == 'K') payWayText = "银行卡";
    // Runs last so that a known PayWay wins: type 'K' with PayWay '1' gives "现金", with an empty
    // one it keeps "银行卡".
    if (const char* t = Find(kPayWays, PayWay)) payWayText = t;
}

// An unknown code leaves `text` untouched, so the caller passes an empty string; QueryOrders
// resets its rows first.
void CClientDb::GetClientTypeText(std::string& text, std::string_view OrderSrc) {
    if (const char* t = Find(kClientTypes, OrderSrc)) text = t;
}

void CClientDb::GetDeliverWayText(std::string& text, std::string_view DeliverWay) {
    if (const char* t = Find(kDeliverWays, DeliverWay)) text = t;
}

void CClientDb::GetAuditStateText(std::string& text, std::string_view CheckState) {
    if (const char* t = Find(kAuditStates, CheckState)) text = t;
}

}  // namespace clientdb
