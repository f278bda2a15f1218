#pragma once

#include <json/value.h>

#include <set>
#include <string>

#include "sim/frontend_server.h"

namespace sim {

// The booths of an exhibition merchant, as the front end's 0001 serves them
// when told MsgType "1": ten to a batch, BoothData1..n numbered from 1 in
// each answer, TotalNum the whole count, names in Chinese. Booth i (from 1)
// has the id "BID<i>", the number "A<i>" and the name "展位<i>号".
struct BoothCatalogue {
    long total = 0;
    // Batches (by their HasDownloadNum) refused with RetCode "01".
    std::set<long> refusedBatches;
    // A first answer refused with this RetMessage, when not empty.
    std::string refusal;
};

Json::Value boothCatalogueReply(const Json::Value& message, const BoothCatalogue& catalogue);

// Scripts the server's 0001 from now on: booth requests from the catalogue,
// any other 0001 the goods default.
void serveBoothCatalogue(FrontEndServer& server, BoothCatalogue catalogue);

// Scripts 3005 from now on: transMoney = transMoney + rate x transMoney, at
// least `minimum` of fee, two decimals; an amount that is no number is refused.
void serveFeeRule(FrontEndServer& server, double rate, double minimum = 0.0);

}  // namespace sim
