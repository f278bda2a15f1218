#pragma once

#include <json/value.h>

#include <string>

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

}  // namespace sim
