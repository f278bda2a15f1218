#pragma once

#include <json/value.h>

#include <set>
#include <string>

#include "sim/frontend_server.h"

namespace sim {

// A procurement book of `total` orders served five to a page by C0004.
// Order i (from 1) is "BHX" + (100000 + i); its accounts cycle through 19, 10
// and 8 characters; even orders are cleared ("proc_code" "P").
struct ProcurementBook {
    long total = 0;
    bool zeroBatchTotal = false;  // every page says ThisBankBatchTotal 0
};
Json::Value procurementPageReply(const Json::Value& message, const ProcurementBook& book);
// One order of the book as the server lists it.
Json::Value procurementOrder(long i);
void serveProcurementBook(FrontEndServer& server, const ProcurementBook& book);

// C0010: a single request gets "status"; a batch gets "status" and a
// "batchCode" entry with state "1" for each order listed, except the omitted.
struct ProcurementHandling {
    std::string status = "success";  // empty: no "status" member
    std::set<std::string> omit;
};
Json::Value procurementHandlingReply(const Json::Value& message, const ProcurementHandling& handling);
void serveProcurementHandling(FrontEndServer& server, const ProcurementHandling& handling);

}  // namespace sim
