#pragma once

// The prepaid-card and offline exchanges as the simulated front end serves
// them: ISO 8583 messages in the 51-byte single-DES envelope inside 4006 to
// 4009, read and answered by the simulator's own small codec.

#include <json/value.h>

#include <map>
#include <optional>
#include <string>

namespace sim {

// A request's ISO 8583 message (TransDataReq opened under the envelope key).
struct PrepaidRequest {
    bool ok = false;
    std::string header;       // the 51 bytes in front of the body
    std::string messageType;  // "0200", "0100", "0600", "0620"
    std::map<int, std::string> fields;  // as on the wire, without length prefixes
    std::map<int, int> lengths;         // what each prefix carried
    // Readable forms of the fields the tests look at.
    std::string cardNo, processingCode, amount, termNo, merchantNo, field62, field55;
    bool has(int n) const { return fields.count(n) != 0; }
};
PrepaidRequest openPrepaidRequest(const Json::Value& message);

// What a reply carries. The MAC is computed the terminal's way over
// L P [A] "00" TID (offline download: "00" TID) under the test MAC key of the
// working keys the 4005 sign-in hands out.
struct PrepaidReplySpec {
    std::string answer = "00";  // field 39
    bool spoilMac = false;      // a MAC that does not match
    bool noMac = false;         // no field 64
    std::optional<std::string> field54 = std::string("C000000012345");
    std::optional<std::string> field62;  // offline download record (default: one of one)
    std::optional<std::string> field55;  // offline upload acknowledgement (default: all taken)
    std::string macKeyHex;               // empty: the sign-in keys' MAC key
};
Json::Value replyPrepaid(const Json::Value& message, const PrepaidReplySpec& spec = {});

// An offline record of field 62: identifier, count, three 4-character fields,
// merchant and terminal numbers, script with its length and two key texts.
std::string offlineRecord(const std::string& id, int total, const std::string& merchantNo,
                          const std::string& termNo, const std::string& script);

}  // namespace sim
