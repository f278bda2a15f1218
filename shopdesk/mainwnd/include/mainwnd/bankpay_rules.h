#pragma once

// The window-free rules of the bank-card payment dialog: the amount's limits
// and texts, the pass-through order records, request 1001 and the receipt.

#include <string>

#include <json/value.h>

#include "base/plugin_abi.h"

namespace bankpay {

enum class AmountCheck { Ok, Empty, BelowMinimum, AboveMaximum };

// The edit's text against 1.00 .. 500000.00 (both accepted); a text that is no
// number counts as 0. `amount` gets the value read.
AmountCheck CheckAmount(const std::string& text, double* amount = nullptr);

std::string FormatAmount(double amount);  // "%.2lf"
// Two decimals, the point removed, left-padded with "0" to 12 digits.
std::string AmountInFen(double amount);

// The order-info block of the pass-through sale, order number left empty.
OrderInfoBlock MakeOrderInfoBlock(const std::string& fen);
void SetBlockOrderNo(OrderInfoBlock& block, const std::string& orderNo);

struct OrderGoods {
    std::string id, name;
};

// The pass-through order text, compact JSON without its final line break.
std::string BuildOrderText(const std::string& checkText, const OrderGoods& goods, const std::string& amount,
                           const std::string& fen);
// The order text with member OrderNo; a text that already has one is kept.
std::string PutOrderNo(const std::string& orderText, const std::string& orderNo);

struct OrderRequestValues {
    std::string merchNo, userName, outOrderNo, date, time;  // date yyyy-mm-dd, time hh:mm:ss
    OrderGoods goods;
    std::string fen;
};
// The TransData and GoodsData of request 1001 (the caller adds AppHead).
Json::Value BuildOrderRequestBody(const OrderRequestValues& v);

struct ReceiptValues {
    std::string merchName, userName, orderNo, time, goodsLines, amount;
};
// The shopping receipt as the printer export takes it.
std::string BuildReceiptText(const ReceiptValues& v);

// "错误码：[ %s] [ %s]"; empty codes are "(null)".
std::string ErrorCodeLine(std::string first, std::string second);

// The settings of the pass-through road: config.xml Info/PospBizCode.
inline constexpr const char* kPospBizCodeKey = "PospBizCode";
inline constexpr const char* kPospBizCodeDefault = "P1+0";
// The customer-service telephone: config.xml Info/ServiceTel.
inline constexpr const char* kServiceTelKey = "ServiceTel";
inline constexpr const char* kServiceTelDefault = "400-000-0000";

}  // namespace bankpay
