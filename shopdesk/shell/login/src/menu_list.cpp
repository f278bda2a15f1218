#include "shell/menu_list.h"

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "shell/login_text.h"

void FillFunctionLists(const Json::Value& answer) {
    ClearFunctionLists();
    AppendFunctionTree(answer["position"]);
}

PermissionResult QueryPermissions7026(int timeoutSeconds) {
    PermissionResult r;
    Json::Value root(Json::objectValue);
    root["AppHead"] = FillAppHead("7026");
    Json::Value& user = root["UserData"];
    user["UserName"] = g_pubdata->m_strUserId;
    user["MerchNo"] = g_pubdata->m_strMerchNo;
    user["Id"] = "";
    user["ReqType"] = "C";
    const std::string body = WriteJsonCompact(root);
    LogBugInfo("fah", "send", "");
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    HttpPostJson(g_pubdata->m_strUrl, body, reply, error, timeoutSeconds);
    const std::string answer = AnswerAfterBody(reply, body, 10240);
    DebugOutLine(answer);
    if (answer.empty()) {
        LogBugInfo("fah", "rev", "tout");
        WriteLog("7026权限控件报文发送失败,网络故障");
        r.end = PermissionEnd::NoAnswer;
        r.message = "获取权限失败，网络故障,请检查网络连接";
        return r;
    }
    Json::Value parsed;
    if (!ParseJsonText(answer, parsed) || !parsed.isObject()) {
        LogBugInfo("fah", "rev", "json");
        WriteLog("7026权限控件报文发送失败,返回报文有误");
        r.end = PermissionEnd::NotJson;
        r.message = "获取用户信息失败,请重新登录";
        return r;
    }
    if (JsonMemberText(parsed, "RetCode") != "7026_00") {
        LogBugInfo("fah", "rev", "fail");
        r.end = PermissionEnd::Refused;
        r.message = "获取用户信息失败，" + JsonMemberText(parsed, "RetMessage");
        return r;
    }
    LogBugInfo("fah", "rev", "suc");
    r.end = PermissionEnd::Ok;
    r.auth = JsonMemberText(parsed, "Auth");
    FillFunctionLists(parsed);
    return r;
}
