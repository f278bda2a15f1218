#include "base/login_cipher.h"

#include <json/value.h>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "crypto/des.h"
#include "platform/paths.h"
#include "xml/xml_config.h"

namespace signon {

std::string SignOnKey(const std::string& appDir) {
    const std::string path = platform::JoinPath(appDir, xml::kConfigXml).string();
    char value[100] = {};
    CXmlConfig config;
    if (!config.GetValue(path.c_str(), xml::kInfoSection, kSignOnKeySetting, value) || value[0] == 0)
        return kDefaultSignOnKey;
    return value;
}

std::string HexEncodeUpper(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0x0F]);
    }
    return out;
}

std::string EncodeReqStr(const std::string& json, const std::string& keyHex) {
    if (json.size() > kMaxReqStrText) return {};
    std::string hex = HexEncodeUpper(json);
    // Blocks of 16 digits; the last is filled with zero characters, which the
    // cipher's hexadecimal reading turns into bytes 0xD0 - the portal strips
    // those. A text of whole blocks gets one more block of fill.
    hex.append(16 - hex.size() % 16, '\0');
    std::string out;
    out.reserve(hex.size());
    char block[17] = {};
    for (std::size_t at = 0; at < hex.size(); at += 16) {
        crypto::TripleDesEncryptHex(keyHex, std::string_view(hex).substr(at, 16), block);
        out.append(block, 16);
    }
    return out;
}

std::string UserJson(const std::string& userId, const std::string& password) {
    Json::Value v(Json::objectValue);
    v["password"] = password;
    v["username"] = userId;
    return WriteJsonCompact(v);
}

std::string TicketJson(const std::string& ticket, const std::string& termType, const std::string& service,
                       const std::string& transUrl) {
    Json::Value v(Json::objectValue);
    v["ticket"] = ticket;
    if (service != "SQZ") {
        v["serviceType"] = service;
        v["termType"] = termType;
        v["transUrl"] = transUrl;
    }
    return WriteJsonCompact(v);
}

std::string Build0002(const HostContext& ctx) {
    Json::Value v(Json::objectValue);
    v["AppHead"] = FillAppHead("0002");
    Json::Value data(Json::objectValue);
    data["MerchNo"] = ctx.m_strMerchNo;
    data["UserName"] = ctx.m_strUserId;
    v["UserData"] = data;
    return WriteJsonCompact(v);
}

FinancingAnswer Read0002(const std::string& answer) {
    FinancingAnswer a;
    Json::Value v;
    if (!ParseJsonText(answer, v) || !v.isObject()) return a;
    if (JsonMemberText(v, "RetCode") != "0002_00") {
        a.kind = Financing::Refused;
        a.message = JsonMemberText(v, "RetMessage");
        return a;
    }
    a.kind = Financing::Ticket;
    a.ticket = JsonMemberText(v, "Resons");
    return a;
}

std::string FinancingAddress(const std::string& financingBase, const std::string& ticket) {
    return financingBase + "merchLogin!jump?loginTicket=" + PercentEncode(ticket);
}

bool OpenSignedAddress(const std::string& address) {
    if (!IsWebAddress(address)) {
        WriteLog("单点登录", "refused: not a web address");
        return false;
    }
    return OpenWebAddress(address);
}

}  // namespace signon
