#include "shell/menu_list.h"

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "shell/login_text.h"

std::vector<MenuEntry> g_vecTopMenu;
std::vector<MenuEntry> g_vecSubMenu;

void FillFunctionLists(const Json::Value& answer) {
    g_vecTopMenu.clear();
    g_vecSubMenu.clear();
    g_vecTopMenu.push_back(MenuEntry{"0", "1", "0", "首页", "", "", 1});
    const Json::Value& position = answer["position"];
    if (!position.isArray()) return;
    for (const Json::Value& item : position) {
        if (!item.isObject()) continue;
        MenuEntry e;
        e.id = TrimBlanks(JsonMemberText(item, "id"));
        e.menu = TrimBlanks(JsonMemberText(item, "menu"));
        e.number = TrimBlanks(JsonMemberText(item, "number"));
        e.value = JsonMemberText(item, "value");
        e.father = TrimBlanks(JsonMemberText(item, "father"));
        e.fatherValue = JsonMemberText(item, "fatherValue");
        (e.father == "0" ? g_vecTopMenu : g_vecSubMenu).push_back(std::move(e));
    }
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
