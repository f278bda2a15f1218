#include "shell/t0_info.h"

#include <json/value.h>

#include <cstdio>

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"
#include "platform/module.h"
#include "shell/login_text.h"
#include "shell/shell_globals.h"

namespace {

constexpr const char* kTag = "客户端登陆";

}  // namespace

bool LoadT0Info(HostContext& host, const std::string& programDir) {
    std::string terminal;
    {
        CClientDb store;
        if (store.Open(programDir + "brisko.sqlite")) {
            store.GetTerminalParam("CYTerminal", terminal);
            store.Close();
        }
    }
    if (terminal.size() > 8) terminal.resize(8);
    host.m_strTerminal = terminal;
    if (terminal.empty()) {
        WriteLog(kTag, "从数据库中读取的终端号为空");
        return false;
    }
    using T0Query = int (*)(const char*, const char*, const char*, const char*, char*);
    auto query = g_hTxnCore
                     ? reinterpret_cast<T0Query>(platform::FindExport(g_hTxnCore->handle(), "do_T0Query"))
                     : nullptr;
    if (!query) {
        WriteLog(kTag, "获取函数do_query失败");
        return false;
    }
    LogBugInfo("T+0", "send", "");
    char buffer[1025] = {};
    const int rc = query(host.m_strMerchNo.c_str(), terminal.c_str(), "0.00", host.m_strUrl.c_str(), buffer);
    buffer[1024] = '\0';  // a core that filled all 1024 characters gets its end here
    const std::string answer = buffer;
    if (rc != 0) {
        WriteLog("T+0相关信息获取失败", answer.c_str());
        LogBugInfo("T+0", "rev", "fail");
        return false;
    }
    WriteLog("T+0相关信息", answer.c_str());
    WriteLog("T+0返回消息报文", answer.c_str());
    const auto t = ParseT0Answer(answer);
    if (!t) {
        // A short or malformed answer would be cut past its end: nothing is taken.
        WriteLog("T+0相关信息获取失败", "返回报文长度不足");
        LogBugInfo("T+0", "rev", "fail");
        return false;
    }
    if (t->enabled) host.m_bT0Enabled = 1;
    LogBugInfo("T+0", "rev", t->enabled ? "suc|1" : "suc|0");
    StoreT0Figures(*t, host);
    WriteLog("g_pubdata->m_strT0FeeTip", t->feeTip.c_str());
    return true;
}

void LoadCardPhone(HostContext& host, int timeoutSeconds) {
    constexpr const char* kFail = "获取帆台卡手机号码失败";
    Json::Value request(Json::objectValue);
    request["hm_id"] = host.m_strMerchNo;
    request["operator_id"] = host.m_strUserId;
    const std::string body = WriteJsonCompact(request);
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    HttpPostJson(host.m_strStoredvalueUrl + "memberInterface/getPhone", body, reply, error, timeoutSeconds);
    const std::string answer = AnswerAfterBody(reply, body, 10240);
    DebugOutLine(answer);
    if (answer.empty()) return WriteLog(kFail, "通讯超时");
    Json::Value parsed;
    if (!ParseJsonText(answer, parsed) || !parsed.isObject()) return WriteLog(kFail, "报文格式返回有误");
    if (!parsed.isMember("hm_id")) return;
    if (JsonMemberText(parsed, "hm_id") != host.m_strMerchNo) return WriteLog(kFail, "报文返回商户号不对应");
    if (!parsed.isMember("operator_id")) return;
    if (JsonMemberText(parsed, "operator_id") != host.m_strUserId)
        return WriteLog(kFail, "报文返回用户名不对应");
    if (parsed.isMember("phone")) {
        WriteLog("获取帆台卡手机号码成功");
        host.m_strCardPhone = JsonMemberText(parsed, "phone");
    }
}
