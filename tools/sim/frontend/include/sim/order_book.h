#pragma once

#include <json/value.h>

#include <atomic>
#include <memory>
#include <string>

#include "sim/frontend_server.h"

namespace sim {

// An order book for request 1003: orders 1 .. n ("A" + (100000 + i)), each
// with `goodsPerOrder` lines; the pay state "Sign" cycles through 1, 4, 5
// and 9, and every third order voids another (CYVoidOrder). OrderId asks
// for that order alone. `shrinkTo` (when >= 0) is the size the book has
// from the second request on.
struct OrderBook {
    long orders = 0;
    int goodsPerOrder = 2;
    long shrinkTo = -1;
    std::string serverDate = "2026-12-27";
};
Json::Value orderBookOrder(long i, int goodsPerOrder);
// The reply to one 1003 (request number `nth`, from 0) of the book.
Json::Value orderBookReply(const Json::Value& message, const OrderBook& book, long nth);
// Scripts 8880 (the book's date) and 1003 from now on.
void serveOrderBook(FrontEndServer& server, const OrderBook& book);

}  // namespace sim
