/*
 * Builds the answers for the agreement requests 8013 and 8014 and for the wallet's 1008, each on
 * top of echoReply. It keeps no agreement state of its own: 8014 works the states out from the
 * recorded earlier requests, so an 8013 shows up in later queries for the same merchant.
 */
#include "sim/agreement_replies.h"

#include "sim/frontend_defaults.h"

namespace sim {

namespace {

std::string Text(const Json::Value& v) {
    return v.isString() ? v.asString() : std::string();
}

bool Accepted(const std::string& flag, const std::string& merch, const std::vector<RecordedRequest>& earlier) {
    for (const RecordedRequest& r : earlier) {
        if (r.transType != "8013" || r.replyStatus != 200) continue;
        const auto m = parseJson(r.message());
        if (m && Text((*m)["Flag"]) == flag && Text((*m)["CYMerchNo"]) == merch) return true;
    }
    return false;
}

}  // namespace

Json::Value reply8013(const Json::Value& message) {
    return echoReply(message, "00", "签约成功");
}

Json::Value reply8014(const Json::Value& message, const std::vector<RecordedRequest>& earlier) {
    Json::Value v = echoReply(message, "00", "查询成功");
    const std::string asked = Text(message["Flag"]);
    const std::string merch = Text(message["CYMerchNo"]);
    Json::Value list(Json::arrayValue);
    for (const char* flag : {"4", "6", "11"}) {
        // An empty Flag lists all three agreements; a Flag outside the three leaves ContractData
        // an empty array.
        if (!asked.empty() && asked != flag) continue;
        Json::Value e(Json::objectValue);
        e["Flag"] = flag;
        // Flag "11" counts as signed without any 8013; the others need one recorded.
        e["Status"] = std::string(flag) == "11" || Accepted(flag, merch, earlier) ? "1" : "0";
        list.append(e);
    }
    v["ContractData"] = list;
    return v;
}

Json::Value reply1008(const Json::Value& message) {
    return echoReply(message, "1008_00", "交易成功");
}

}  // namespace sim
