#pragma once

#include <json/value.h>

#include <memory>
#include <string>

#include "sim/frontend_server.h"

namespace sim {

// The merchant's payout orders served by 7004, PageSize a page, filtered by
// one userData field (names, banks, accounts and purposes by part, Status,
// OrderNo and BatchNo whole, StartDate/EndDate on Transday). Order i (from 1)
// has Status i % 5, a batch number when i is a multiple of 4 and no payer
// when i is a multiple of 3; five orders a day back from 2026-12-27.
struct PayoutBook {
    long orders = 0;
};
Json::Value payoutOrder(long i);
Json::Value payoutPageReply(const Json::Value& message, const PayoutBook& book);

// The book as a server holds it: 7004 pages, and 7009 for one order (isMany
// "1", Num "1", "OrderData" with its OrderNo) accepted with PrintData when the
// order is unpaid and the Amount is the order's; the order is accepted from
// then on. Unknown orders, paid ones and other amounts are refused.
class PayoutLedger {
public:
    PayoutLedger(FrontEndServer& server, const PayoutBook& book);
    // Orders paid through 7009 so far.
    long paid() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace sim
