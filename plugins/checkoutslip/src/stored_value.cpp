#include "checkoutslip/stored_value.h"

#include <json/reader.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "checkoutslip/host_parameters.h"
#include "qrpacket/fixed_packet.h"
#include "xml/xml_config.h"

std::string YuanDigits(const std::string& yuan) {
    std::string out;
    for (char ch : yuan)
        if (ch != '.') out += ch;
    return out;
}

std::string YuanTextFen12(const std::string& yuan) {
    std::string digits = YuanDigits(yuan);
    if (digits.size() < 12) digits.insert(0, 12 - digits.size(), '0');
    return digits;
}

std::string MarketingKey() {
    const HostContext* ctx = Params().hostContext;
    char buffer[64] = {};
    CXmlConfig config;
    const std::string path = (ctx ? ctx->m_strAppDir : std::string()) + xml::kConfigXml;
    if (!ctx || !config.GetValue(path.c_str(), xml::kInfoSection, "MarketKey", buffer) || !buffer[0]) return "Mk7Q";
    return buffer;
}

std::string MarketingBody(const std::string& cardNo, const std::string& merchNo, const std::string& amount,
                          const std::string& key) {
    std::string body = "r0_cardno=" + PercentEncode(cardNo) + "&r1_merchno=" + PercentEncode(merchNo) +
                       "&r2_amount=" + YuanTextFen12(amount) +
                       "&r3_transtype=1&r4_result=&r5_afteramount=&r6_jfen=&r7_name=&r8_property=";
    if (body.size() > 10240 - 41) body.resize(10240 - 41);
    char mac[33] = {};
    Md5HexOfText((body + key).c_str(), mac);
    return body + "&r9_mac=" + mac;
}

MarketingAnswer ExchangeMarketing(const std::string& base, const std::string& cardNo, const std::string& merchNo,
                                  const std::string& amount, bool rows) {
    using O = MarketingAnswer::Outcome;
    MarketingAnswer a;
    const std::string body = MarketingBody(cardNo, merchNo, amount, MarketingKey());
    if (rows) LogBugInfo("eyh", "send", "");
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    if (HttpPostJson(base + "algdate", body, reply, error, 30) != 0 || reply.size() <= body.size()) {
        if (rows) LogBugInfo("eyh", "rev", "tout");
        return a;
    }
    Json::Value v;
    if (!ParseJsonText(reply.substr(body.size()), v) || !v.isObject()) {
        if (rows) LogBugInfo("eyh", "rev", "json");
        a.outcome = O::NotJson;
        return a;
    }
    const std::string result = JsonMemberText(v, "r4_result");
    if (result == "00") {
        if (rows) LogBugInfo("eyh", "rev", "suc");
        char yuan[32];
        std::snprintf(yuan, sizeof yuan, "%.2f", std::atof(JsonMemberText(v, "r5_afteramount").c_str()) / 100.0);
        a.quote.receivable = std::string(yuan).substr(0, 18);
        a.quote.points = JsonMemberText(v, "r6_jfen").substr(0, 18);
        a.quote.package = JsonMemberText(v, "r7_name").substr(0, 28);
        a.quote.grade = JsonMemberText(v, "r8_property").substr(0, 28);
        a.outcome = O::Ok;
        return a;
    }
    if (rows) LogBugInfo("eyh", "rev", "fail");
    static const char* const kTexts[] = {"无效商户号", "无效卡号", "MD5校验错误", "其他错误"};
    if (result.size() == 2 && result[0] == '0' && result[1] >= '1' && result[1] <= '4') {
        a.text = kTexts[result[1] - '1'];
        a.outcome = O::Refused;
        WriteLog("快速收银", ("储值卡有卡付款发送营销接口报文返回失败,原因:" + a.text).c_str());
        return a;
    }
    a.outcome = O::Silent;
    return a;
}

namespace {
std::string Trimmed(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}
}  // namespace

MemberReply ParseMemberReply(const std::string& reply) {
    MemberReply r;
    const std::string t = Trimmed(reply);
    if (t == "01" || t == "04") return r;
    Json::Value v;
    if (!ParseJsonText("{\"data\":" + reply + "}", v) || !v["data"].isArray()) return r;
    r.parsed = true;
    r.found = true;
    for (const Json::Value& e : v["data"]) {
        MemberCardRow row;
        row.cardNo = JsonMemberText(e, "cardNo");
        row.memberName = JsonMemberText(e, "memberName");
        row.balance = JsonMemberText(e, "amount");
        row.points = JsonMemberText(e, "jfen");
        row.status = JsonMemberText(e, "acc_status");
        row.tickable = Trimmed(row.status) == "0";
        r.cards.push_back(row);
    }
    return r;
}

std::string MemberQueryBody(const std::string& merchNo, const std::string& query) {
    std::string body = "merchno=" + PercentEncode(merchNo) + "&phone=" + PercentEncode(query);
    return body;
}

std::optional<std::string> QueryMemberService(const std::string& base, const std::string& merchNo,
                                              const std::string& query) {
    const std::string body = MemberQueryBody(merchNo, query);
    LogBugInfo("eno", "send", "");
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    if (HttpPostJson(base + "member/getInfo", body, reply, error, 30) != 0 || reply.size() <= body.size()) {
        LogBugInfo("eno", "rev", "tout");
        return std::nullopt;
    }
    return reply.substr(body.size());
}

std::optional<std::string> SetTotalPrice(const std::string& request, const std::string& fen12) {
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    Json::Value v;
    std::string errors;
    if (!reader->parse(request.data(), request.data() + request.size(), &v, &errors) || !v.isObject())
        return std::nullopt;
    const Json::Value* price = nullptr;
    if (v["GoodsData"].isObject() && v["GoodsData"]["TotalPrice"].isString()) price = &v["GoodsData"]["TotalPrice"];
    else if (v["TotalPrice"].isString()) price = &v["TotalPrice"];
    if (!price) return std::nullopt;
    const auto start = std::size_t(price->getOffsetStart()), limit = std::size_t(price->getOffsetLimit());
    if (limit <= start || limit > request.size()) return std::nullopt;
    std::string out = request;
    out.replace(start, limit - start, "\"" + fen12 + "\"");
    return out;
}
