#include "sim/terminal_login_replies.h"

#include "sim/frontend_cipher.h"
#include "sim/frontend_defaults.h"

namespace sim {

namespace {

std::string sealHex(const std::string& keyHex, const std::string& dataHex) {
    const auto key = cipher::fromHex(keyHex);
    const auto data = cipher::fromHex(dataHex);
    if (!key || !data) return {};
    const auto out = cipher::tripleDesEcb(*key, *data, true);
    return out ? cipher::toHex(*out) : std::string();
}

Json::Value echoed(const Json::Value& m) {
    Json::Value v = echoReply(m, "00", "交易成功");
    if (m["UserName"].isString()) v["UserName"] = m["UserName"];
    return v;
}

}  // namespace

Json::Value terminalBindingReply(const Json::Value& m, const std::string& programKeyHex, const std::string& tail) {
    Json::Value v = echoed(m);
    v["CYClientID"] = m["CYClientID"].asString() + tail;
    v["TMK"] = sealHex(TerminalLoginKeys::kInitialKey, programKeyHex);
    v["TMKCheck"] = sealHex(programKeyHex, "0000000000000000");
    return v;
}

Json::Value terminalLoginReply(const Json::Value& m, const std::string& programKeyHex,
                               const std::string& workingKeyHex) {
    Json::Value v = echoed(m);
    v["CYClientID"] = m["CYClientID"];
    v["WorkingKey"] = sealHex(programKeyHex, workingKeyHex);
    v["WorkingKeyCheck"] = sealHex(workingKeyHex, "0000000000000000");
    return v;
}

std::string terminalPassword(const std::string& password, const std::string& programKeyHex) {
    return sealHex(programKeyHex, cipher::md5Hex(password));
}

Json::Value orderInfoReply(const Json::Value& m, const std::string& orderInfo) {
    Json::Value v = echoReply(m, "00", "交易成功");
    v["AppHead"]["TransType"] = "4014";
    Json::Value td(Json::objectValue);
    td["OrderInfo"] = orderInfo;
    v["TransDataReq"] = td;
    return v;
}

}  // namespace sim
