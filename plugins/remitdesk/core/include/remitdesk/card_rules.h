#pragma once

#include <string>

#include "base/plugin_abi.h"

// What the card payment dialog hands the payment core, without window code.
namespace remit {

// The amount in fen as "%012.0f" (12.50 gives "000000001250").
std::string FenText(double amount);
// 0 when the limit is within 1e-7 of zero, else 1 when the limit is not above the amount.
int LargeAmountFlag(double limit, double amount);
// The order block of the pass-through calls: the whole order number, "K", "C",
// "1", the amount field twice, "1", and no goods.
OrderInfoBlock MakeOrderBlock(const std::string& orderNo, const std::string& amountField);
// The eighteenth field of the order text: between its 17th and 18th "|".
std::string AddonDomain(const std::string& orderText);
// {"OrderNo","AddonDomain","OrderOperator","OrderType":"K","OrderSrc":"C","TotalPrice"}, compact.
std::string OrderJson(const std::string& orderNo, const std::string& orderText, const std::string& user,
                      const std::string& fen);

}  // namespace remit
