#include "bind/lock_rules.h"

#include <fstream>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/program_keys.h"
#include "base/request_head.h"
#include "bind/bind_rules.h"
#include "crypto/des.h"
#include "crypto/md5.h"

namespace bind {

namespace {

constexpr std::size_t kReplyMax = 82920;

std::string cipherHalves(const std::string& key, const std::string& data, bool encrypt) {
    char first[17] = {}, second[17] = {};
    const auto run = encrypt ? crypto::TripleDesEncryptHex : crypto::TripleDesDecryptHex;
    run(key, std::string_view(data).substr(0, 16), first);
    run(key, data.size() > 16 ? std::string_view(data).substr(16, 16) : std::string_view(), second);
    return std::string(first, 16) + std::string(second, 16);
}

}  // namespace

std::string ReadLockKeyText(const std::string& iniPath) {
    std::ifstream in(iniPath, std::ios::binary);
    std::string line;
    for (int i = 0; i < 4; ++i) {
        if (!std::getline(in, line)) return {};
        if (line.size() > 1024) line.resize(1024);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t ascii = line.find(':');
    const std::size_t wide = line.find("\xA3\xBA");
    std::size_t start = std::string::npos;
    if (ascii != std::string::npos && (wide == std::string::npos || ascii < wide))
        start = ascii + 1;
    else if (wide != std::string::npos)
        start = wide + 2;
    if (start == std::string::npos) return {};
    return line.substr(start, 32);
}

std::string MakeLockPassword(const std::string& typed, const std::string& keyText,
                             const std::string& masterKey) {
    const std::string workingKey = cipherHalves(masterKey, keyText, false);
    char digest[33] = {};
    crypto::Md5Hex(typed.data(), typed.size(), digest);
    return cipherHalves(workingKey, std::string(digest, 32), true);
}

Json::Value Build8011(const HostContext& h, Json::Value head, const std::string& userName,
                      const std::string& passwordField) {
    Json::Value m(Json::objectValue);
    m["AppHead"] = std::move(head);
    m["CYInstNo"] = h.m_strInstNo;
    m["CYMerchNo"] = h.m_strMerchNo;
    m["CYTermNo"] = h.m_strTermNo;
    m["CYClientID"] = h.m_strClientId;
    m["UserName"] = userName;
    m["Password"] = passwordField;
    m["Type"] = "C";
    m["AppOS"] = h.m_strAppOS;
    m["AppName"] = h.m_strAppName;
    m["AppOSInfo"] = h.m_strAppOsDetail;
    return m;
}

const char* UnlockFailureText(UnlockResult r) {
    switch (r) {
        case UnlockResult::EmptyPassword:
            return "请输入您的密码";
        case UnlockResult::NoReply:
            return "连接失败,请检查本地网络或者稍候再试!";
        case UnlockResult::NotJson:
            return "服务器返回数据有误,请稍后再试";
        case UnlockResult::Refused:
        case UnlockResult::Unlocked:
            break;
    }
    return "";
}

int UnlockFailureKind(UnlockResult r) {
    switch (r) {
        case UnlockResult::NoReply:
            return 0;
        case UnlockResult::NotJson:
            return 2;
        default:
            return 1;
    }
}

UnlockOutcome SendUnlock(const std::string& typed) {
    UnlockOutcome out;
    if (typed.empty()) {
        out.result = UnlockResult::EmptyPassword;
        return out;
    }
    if (!g_pubdata) return out;
    const HostContext& h = *g_pubdata;
    const std::string iniPath = ConfigIniPath(h.m_strAppDir);
    const std::string field = MakeLockPassword(typed, ReadLockKeyText(iniPath), LoginMasterKey());
    // The signed-in user of the host record, never a typed name.
    const std::string body = WriteJsonCompact(Build8011(h, FillAppHead("8011"), h.m_strUserId, field));
    WriteLog("地址:", h.m_strUrl.c_str());
    // The field replays as the user's password: never in the log.
    WriteLog("报文", MaskForLog(body, {"Password"}).c_str());
    std::string reply;
    char errorText[kHttpErrorTextSize] = {};
    HttpPostJson(h.m_strUrl, body, reply, errorText, 30);
    const std::string answer =
        reply.size() > body.size() ? reply.substr(body.size(), kReplyMax) : std::string();
    WriteLog("返回报文:", answer.c_str());
    if (answer.empty()) {
        WriteLog("锁屏登陆失败，错误信息:", errorText);
        out.result = UnlockResult::NoReply;
        return out;
    }
    Json::Value v;
    if (!ParseJsonText(answer, v) || !v.isObject()) {
        out.result = UnlockResult::NotJson;
        return out;
    }
    if (JsonMemberText(v, "RetCode") != "00") {
        out.result = UnlockResult::Refused;
        out.message = JsonMemberText(v, "RetMessage");
        return out;
    }
    out.result = UnlockResult::Unlocked;
    return out;
}

int LockUserNameX(int nameWidth, int clientWidth) {
    if (nameWidth * 2 < clientWidth) return 345;
    if (nameWidth < clientWidth) return 320;
    return 300;
}

}  // namespace bind
