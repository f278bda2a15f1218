#include "sim/frontend_defaults.h"

#include <algorithm>

namespace sim {

Json::Value echoReply(const Json::Value& message, const std::string& retCode, const std::string& retMessage) {
    Json::Value v(Json::objectValue);
    if (message["AppHead"].isObject()) v["AppHead"] = message["AppHead"];
    for (const char* key : {"CYInstNo", "CYMerchNo", "CYTermNo", "CYOrderNo"}) {
        if (message[key].isString()) v[key] = message[key];
    }
    v["RetCode"] = retCode;
    v["RetMessage"] = retMessage;
    return v;
}

namespace {

// Success in the form "<code>_00" that the client's own requests expect.
Json::Value coded(const Json::Value& message, const std::string& code) {
    return echoReply(message, code + "_00", "交易成功");
}

Json::Value plainOk(const Json::Value& message) { return echoReply(message, "00", "交易成功"); }

std::vector<DefaultReply> makeTable() {
    using R = const RecordedRequest&;
    using M = const Json::Value&;
    return {
        {"1009", "user-action report", [](R, M m) { return plainOk(m); }},
        {"1010", "merchant number of a user", [](R, M m) { return coded(m, "1010"); }},
    };
}

}  // namespace

const std::vector<DefaultReply>& defaultReplies() {
    static const std::vector<DefaultReply> table = makeTable();
    return table;
}

const DefaultReply* findDefaultReply(const std::string& transType) {
    const auto& t = defaultReplies();
    const auto it = std::find_if(t.begin(), t.end(), [&](const DefaultReply& d) { return d.transType == transType; });
    return it == t.end() ? nullptr : &*it;
}

}  // namespace sim
