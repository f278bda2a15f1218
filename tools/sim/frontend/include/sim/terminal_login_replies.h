#pragma once

// Replies of the payment core's terminal binding (8000) and login (8011), whose
// members stand at the top level beside AppHead, and of the order-information
// download (4004, answered as 4014). The shell's login of the same TransTypes
// keeps the default replies; tests script these.

#include <json/value.h>

#include <string>

namespace sim {

struct TerminalLoginKeys {
    // Shared with the payment core: the default of its setting "InitialKey".
    static constexpr const char* kInitialKey = "5B8E1D3F70A2C69E48F1B0D7265C3A9E";
    // Test data: the program key a binding hands out and the day's working key.
    static constexpr const char* kProgramKey = "2B7E151628AED2A6ABF7158809CF4F3C";
    static constexpr const char* kWorkingKey = "6A84867CD77E12AD07EA1BE895C53FA3";
    // The server's part of the client id.
    static constexpr const char* kClientTail = "SIMTAIL0001";
};

// Echoes CYInstNo, CYMerchNo, CYTermNo and UserName; CYClientID is the request's
// followed by the tail; TMK is the program key under the initial key and
// TMKCheck the program key's encryption of 8 zero bytes.
Json::Value terminalBindingReply(const Json::Value& message,
                                 const std::string& programKeyHex = TerminalLoginKeys::kProgramKey,
                                 const std::string& tail = TerminalLoginKeys::kClientTail);
// Echoes as above with CYClientID as sent; WorkingKey is the working key under
// the program key, WorkingKeyCheck its encryption of 8 zero bytes.
Json::Value terminalLoginReply(const Json::Value& message,
                               const std::string& programKeyHex = TerminalLoginKeys::kProgramKey,
                               const std::string& workingKeyHex = TerminalLoginKeys::kWorkingKey);
// The password of a binding or login as the digest it carries: MD5 of the text
// under the program key, upper-case hex.
std::string terminalPassword(const std::string& password, const std::string& programKeyHex);

// 4014 with the request's serial number and numbers echoed and OrderInfo.
Json::Value orderInfoReply(const Json::Value& message, const std::string& orderInfo);

}  // namespace sim
