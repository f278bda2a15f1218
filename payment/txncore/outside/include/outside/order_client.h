#pragma once

// The order of an outside cashier created on the front end ("1001"); its
// sale-parameter text stays in the context for the sale.

#include "outside/records.h"
#include "sale/host.h"

namespace txncore::outside {

inline constexpr int kOrderPostSeconds = 300;

// 1 created (PrintData in ctx.printData); -1 an argument missing (or goods
// missing while the count is above zero, or a count that is not a number);
// -2 no address or no connection; -3 not JSON; -4 an echo differs; -5 refused.
// A failure leaves its text in ctx.ErrorText and nothing else in the context.
int CreateOrderClient(sale::SaleHost& host, SaleContext& ctx, const char* institutionNo, const char* merchantNo,
                      const char* amount, const OnewayOrderInfo* info);

}  // namespace txncore::outside
