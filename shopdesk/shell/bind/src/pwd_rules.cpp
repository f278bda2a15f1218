#include "bind/pwd_rules.h"

#include <cstdlib>

#include "base/daily_log.h"
#include "base/helpers.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "platform/paths.h"
#include "xml/xml_config.h"

namespace bind {

namespace {

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

const HostContext& host() {
    static const HostContext empty;
    return g_pubdata ? *g_pubdata : empty;
}

std::string post(const Json::Value& message) {
    const std::string body = WriteJsonCompact(message);
    std::string reply;
    char errorText[kHttpErrorTextSize] = {};
    HttpPostJson(host().m_strUrl, body, reply, errorText, 30);
    return reply.size() > body.size() ? reply.substr(body.size(), 1023) : std::string();
}

std::string configPath(const std::string& programDir) {
    return platform::JoinPath(programDir, xml::kConfigXml).string();
}

}  // namespace

bool IsPhoneNumber(const std::string& text) {
    return HasElevenCharacters(text);
}

Json::Value Build7027(const std::string& phone) {
    Json::Value m(Json::objectValue);
    m["AppHead"] = FillAppHead("7027");
    m["UserName"] = host().m_strUserId;
    m["CYMerchNo"] = host().m_strMerchNo;
    m["Telephone"] = phone;
    return m;
}

Json::Value Build7028(const std::string& phone, const std::string& code) {
    Json::Value m(Json::objectValue);
    m["AppHead"] = FillAppHead("7028");
    m["Telephone"] = trimmed(phone);
    m["UserName"] = host().m_strUserId;
    m["CYMerchNo"] = host().m_strMerchNo;
    m["Random"] = trimmed(code);
    return m;
}

int SendCode7027(const std::string& phone) {
    const Json::Value m = Build7027(phone);
    WriteLog(WriteJsonCompact(m).c_str(), "");
    post(m);
    return 1;
}

PhoneBindOutcome SendBindPhone7028(const std::string& phone, const std::string& code) {
    PhoneBindOutcome out;
    const std::string answer = post(Build7028(phone, code));
    if (answer.empty()) return out;
    Json::Value v;
    if (!ParseJsonText(answer, v) || !v.isObject()) {
        out.result = PhoneBindResult::NotJson;
        return out;
    }
    const std::string code7028 = JsonMemberText(v, "RetCode");
    if (code7028 == "7028_00") {
        out.result = PhoneBindResult::Bound;
    } else if (code7028 == "7028_02") {
        out.result = PhoneBindResult::WrongCode;
    } else {
        out.result = PhoneBindResult::Refused;
        out.message = JsonMemberText(v, "RetMessage");
    }
    return out;
}

std::string CountdownStep(const std::string& caption, bool& ended) {
    const int n = std::atoi(caption.substr(0, caption.find("秒")).c_str());
    ended = n <= 0;
    return ended ? "60秒" : std::to_string(n - 1) + "秒";
}

bool ShouldRemindPasswordChange(const std::string& programDir, const std::string& defaultPwdFlag) {
    if (defaultPwdFlag != "1") return false;
    const std::string path = configPath(programDir);
    CXmlConfig xml;
    if (!xml.Load(path.c_str())) return true;
    char value[20] = {};
    xml.GetValue(path.c_str(), xml::kInfoSection, "MODIFYPWD", value);
    return std::atoi(value) == 1;
}

void StopPasswordReminder(const std::string& programDir) {
    CXmlConfig xml;
    xml.SetValue(configPath(programDir).c_str(), xml::kInfoSection, "MODIFYPWD", "0");
}

std::string ModifyPasswordAddress(const std::string& portalBase, const std::string& userName,
                                  const std::string& pageText) {
    std::string page = pageText;
    for (char& c : page)
        if (c == '&') c = '~';
    return portalBase + "mobile/payment.do?method=pcLogin&username=" + PercentEncode(userName) +
           "&address=" + portalBase + page;
}

}  // namespace bind
