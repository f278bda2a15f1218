#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "sim/frontend_server.h"

namespace sim {

// One default reply: what the simulated front end answers to a TransType when
// no script says otherwise.
struct DefaultReply {
    std::string transType;
    std::string what;  // a short note for logs and readers
    ReplyBuilder build;
};

// The table, one row per TransType.
const std::vector<DefaultReply>& defaultReplies();
const DefaultReply* findDefaultReply(const std::string& transType);

// Test data the default replies use (a test merchant, user and terminal).
struct DemoAccount {
    static constexpr const char* kInstNo = "00000000";
    static constexpr const char* kMerchNo = "898440153990001";
    static constexpr const char* kTermNo = "10000001";
    static constexpr const char* kMerchName = "测试商户";
};

// The head that replies carry: the request's AppHead with its SerialNo echoed,
// and the CYInstNo and CYMerchNo of the request copied to the top level, since
// callers check that they come back unchanged.
Json::Value echoReply(const Json::Value& message, const std::string& retCode, const std::string& retMessage);

}  // namespace sim
