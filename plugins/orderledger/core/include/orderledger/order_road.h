#pragma once

#include <string>
#include <vector>

#include "base/host_context.h"
#include "clientdb/records.h"

namespace orders {

// Where opening an order leads: the viewer, or the host's own function for
// an external payout (code 4) or, when viewed, a fund collection (code 7).
enum class Road { Viewer, Payout, FundCollection };
Road RoadOf(const std::string& typeText, bool pay);
// Whether the user has any pay way the payment form can take.
bool HasPayWay(const HostContext& ctx);

// The viewer's payment request d&s&a split at its first and last '&'.
struct PayAmounts {
    std::string fact, subMoney, money;
};
PayAmounts SplitPayText(const std::string& text);

// The order description "order_info" of a payment (no final line break):
// the head from the store, the note or else the host's append value, the
// goods lines as good1 .. goodN, every amount a 12-digit fen text.
std::string OrderInfoText(const std::string& orderNo, const clientdb::OrderWithGoods& order,
                          const std::string& note, const std::string& appendValue, const std::string& operatorName);
// Request 1002 of the saved order (with its final line break).
std::string SavedOrderRequest(const std::string& merchNo, const std::string& orderNo, const std::string& userName);

// The T+0 available amount after a payment of `money`, in whole fen: 0.00
// when it falls below.
std::string T0AfterPayment(const std::string& available, const std::string& money);

// The voucher lookup's body: "no=" and the number, percent-encoded.
std::string VoucherLookupBody(const std::string& orderNo);

}  // namespace orders
