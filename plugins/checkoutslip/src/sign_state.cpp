#include "checkoutslip/sign_state.h"

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "base/url_opener.h"

namespace {
std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
}  // namespace

std::string SignUploadAddress(const HostContext& ctx) {
    return ctx.m_strElecRequestUrl + "clientSignUpload/upload.action?UserName=" + PercentEncode(ctx.m_strUserId) +
           "&CYMerchNo=" + PercentEncode(ctx.m_strMerchNo) + "&Flag=11";
}

SignState QuerySignState(const HostContext& ctx) {
    Json::Value m(Json::objectValue);
    m["AppHead"] = FillAppHead("8014");
    m["CYMerchNo"] = ctx.m_strMerchNo;
    m["UserName"] = ctx.m_strUserId;
    m["Flag"] = "";
    const std::string text = WriteJsonCompact(m);
    WriteLog("银行卡网签发送报文:", text.c_str());
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    if (HttpPostJson(ctx.m_strUrl, text, reply, error, 30) != 0 || reply.size() <= text.size()) {
        WriteLog("警告", "前置通讯错误");
        return {};
    }
    const std::string answer = reply.substr(text.size());
    WriteLog("银行卡网签接收报文:", answer.c_str());
    Json::Value v;
    if (!ParseJsonText(answer, v) || !v.isObject()) {
        WriteLog("警告", "前置返回数据格式错误");
        return {};
    }
    if (v.isMember("RetCode") && JsonMemberText(v, "RetCode") != "00") {
        WriteLog("警告", ("前置返回数据错误" + JsonMemberText(v, "RetMessage")).c_str());
        return {};
    }
    const Json::Value& list = v["ContractData"];
    if (!list.isArray()) return {};
    for (const auto& entry : list) {
        if (!entry.isObject() || Trimmed(JsonMemberText(entry, "Flag")) != "11") continue;
        SignState s{true, Trimmed(JsonMemberText(entry, "Status"))};
        WriteLog("网签状态:", s.status.c_str());
        return s;
    }
    return {};
}
