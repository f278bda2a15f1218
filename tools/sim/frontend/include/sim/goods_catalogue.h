#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "sim/frontend_server.h"

namespace sim {

// The answer to a goods request 0001 from a catalogue of `total` goods. The
// client reads GoodsList0 to GoodsList<min(N, 20)> from the first answer and
// numbers later rows on from there, so row i is served as GoodsList<i>, rows 0
// to N in all: the first answer holds rows 0 to min(N, 20), a later one the 20
// rows after its HasDownloadNum. Goods identifiers are idPrefix + (100000 + i).
Json::Value goodsCatalogueReply(const Json::Value& message, long total, const std::string& idPrefix = "G");

// Scripts the server's 0001 to serve such a catalogue from now on.
void serveGoodsCatalogue(FrontEndServer& server, long total, const std::string& idPrefix = "G");

// A catalogue in either of the two numberings clients meet, with chosen
// batches refused (RetCode "96", RetMessage "系统忙").
struct GoodsCatalogue {
    long total = 0;
    std::string idPrefix = "G";
    // 21: as above. 20: the first answer of more than 20 goods holds rows 0
    // to 19 and a later one the 20 rows from its HasDownloadNum, rows 0 to
    // N - 1 in all (0 to N when N is 20 or less).
    int followUpsFrom = 21;
    std::vector<long> refusedBatches;  // HasDownloadNum values, "0" the first batch
    // How many rows the whole download holds.
    long rows() const { return followUpsFrom == 20 && total > 20 ? total : total + 1; }
};
Json::Value goodsCatalogueReply(const Json::Value& message, const GoodsCatalogue& catalogue);
void serveGoodsCatalogue(FrontEndServer& server, const GoodsCatalogue& catalogue);

}  // namespace sim
