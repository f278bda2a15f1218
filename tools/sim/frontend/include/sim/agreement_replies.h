#pragma once

#include <json/value.h>

#include <vector>

#include "sim/frontend_server.h"

namespace sim {

// The agreement and wallet replies of the simulated front end.
// 8013 records an acceptance (RetCode "00"). 8014 answers ContractData with
// one entry per asked Flag ("4" WeChat, "6" Alipay, "11" the e-contract; an
// empty Flag asks for all three): Status "1" once an earlier 8013 of that
// Flag and merchant was answered, "0" before; "11" is signed on the phone, so
// it reads "1". 1008 registers a wallet sale ("1008_00").
Json::Value reply8013(const Json::Value& message);
Json::Value reply8014(const Json::Value& message, const std::vector<RecordedRequest>& earlier);
Json::Value reply1008(const Json::Value& message);

}  // namespace sim
