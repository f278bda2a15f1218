#pragma once

#include <json/value.h>

#include <memory>
#include <set>
#include <string>

#include "sim/frontend_server.h"

namespace sim {

// 7007, the upload of batch payout rows: one "OrderNoData<i>" per "userData<i>"
// with an order number of its own, the row's fields, the fee "Rate" (0.1 % of
// the amount, at least 2.00) and "TradeAmount" (amount, fee and SMS fee).
struct BatchUploads {
    std::set<int> refused;       // batches (from 1, in order of arrival) answered "7007_01"
    std::set<int> noOrderNo;     // rows (from 1, over the whole upload) answered without OrderNo
    bool refuseAll = false;
};
// The reply to the `batch`-th upload (from 1), rows numbered from `firstRow`.
Json::Value batchUploadReply(const Json::Value& message, int batch, int firstRow, const BatchUploads& script);
// Serves 7007 by the script, counting batches and rows from this call on.
void serveBatchUploads(FrontEndServer& server, const BatchUploads& script);

// 7009 in both forms: an order number, for several orders ("isMany" "0") a
// batch number too, and PrintData "<merchant>|<order>|<Amount in fen>|".
Json::Value payoutConfirmReply(const Json::Value& message);

}  // namespace sim
