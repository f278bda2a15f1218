#include "shell/login_exchange.h"

#include <thread>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "base/server_request.h"
#include "bind/lock_rules.h"
#include "bind/query_remark.h"
#include "clientdb/client_db.h"
#include "platform/module.h"
#include "platform/process.h"
#include "shell/login_seams.h"
#include "shell/login_text.h"
#include "shell/menu_list.h"
#include "shell/shell_globals.h"
#include "shell/t0_info.h"
#include "shell/update_decision.h"
#include "xml/server_rotation.h"
#include "xml/xml_config.h"

namespace {

// The head's serial number is client.db's, not the clock's.
std::string build8011(const LoginRequest& req, const std::string& serial,
                      const std::string& protectedPassword) {
    Json::Value head = FillAppHead("8011");
    head["SerialNo"] = serial;
    return WriteJsonCompact(bind::Build8011(*g_pubdata, head, req.userName, protectedPassword));
}

// A member that is present and not null.
bool has(const Json::Value& v, const char* name) {
    return v.isMember(name) && !v[name].isNull();
}
std::string field(const Json::Value& v, const char* name, std::size_t cap) {
    std::string s = JsonMemberText(v, name);
    if (s.size() > cap - 1) s.resize(cap - 1);
    return s;
}

// The terminal-management check of the payment core, on its own thread. The
// thread holds a reference to the core, so it stays loaded until the call ends.
void startTmsCheck() {
    if (!g_hTxnCore) return;
    void* fn = platform::FindExport(g_hTxnCore->handle(), "checkPosFormTms");
    if (!fn) return;
    std::thread([fn] {
        platform::Module hold;
        if (hold.Pin(fn) != platform::ModuleError::Ok) return;
        reinterpret_cast<int (*)()>(fn)();
    }).detach();
}

}  // namespace

void StartTmsCheck() {
    startTmsCheck();
}

int RotateServer(const std::string& programDir, HostContext& host) {
    const xml::ServerAddresses next = xml::RotateServer(programDir + xml::kAddrXml);
    host.m_strUrl = next.url.value_or(std::string());
    host.m_strDownUrl = next.downUrl.value_or(std::string());
    return next.type;
}

bool SetUpdateHints(const std::string& programDir, bool on) {
    CXmlConfig config;
    const std::string path = programDir + "config/autoupdate.xml";
    config.SetValue(path.c_str(), xml::kInfoSection, "ShowUpdHints", on ? "1" : "0");
    WriteLog(on ? "设置为提醒" : "设置为不提醒");
    return true;
}

LoginResult Login8011(const LoginRequest& req, LoginView& view) {
    LoginResult result;
    try {
        if (req.automatic == 1) std::this_thread::sleep_for(req.automaticDelay);
        result.updatePending = ReadUpdatePending(req.programDir);
        const std::string protectedPassword =
            bind::MakeLockPassword(req.password, req.encWorkingKey, req.settings.masterKey);
        std::string serial;
        {
            CClientDb db;
            if (db.Open(req.programDir + "client.db")) {
                db.NextSerialNo(serial);
                db.Close();
            }
        }
        const std::string body = build8011(req, serial, protectedPassword);
        std::string answer;
        for (;;) {
            WriteLog("客户端使用地址", g_pubdata->m_strUrl.c_str());
            LogBugInfo("lgn", "send", "");
            std::string reply;
            char error[kHttpErrorTextSize] = {};
            HttpPostJson(g_pubdata->m_strUrl, body, reply, error, req.httpTimeoutSeconds);
            answer = AnswerAfterBody(reply, body, 82920);
            if (!answer.empty()) break;
            LogBugInfo("lgn", "rev", "tout");
            const int next = RotateServer(req.programDir, *g_pubdata);
            WriteLog("登陆失败，错误信息:", error);
            if (next == 1) {
                view.StopWait();
                view.ShowMessage("连接失败,请检查本地网络或者稍候再试!", HintKind::Information);
                result.end = LoginEnd::Unreachable;
                return result;
            }
        }
        Json::Value parsed;
        if (!ParseJsonText(answer, parsed) || !parsed.isObject()) {
            LogBugInfo("lgn", "rev", "json");
            view.StopWait();
            result.end = LoginEnd::NotJson;
            return result;
        }
        const std::string retCode = JsonMemberText(parsed, "RetCode");
        result.retMessage = field(parsed, "RetMessage", 1025);
        if (retCode.compare(0, 2, "00") == 0) {
            LogBugInfo("lgn", "rev", "suc");
            result.end = RunSignInSetup(parsed, req, result.updatePending, view);
            return result;
        }
        LogBugInfo("lgn", "rev", "fail");
        view.StopWait();
        if (result.retMessage.compare(0, std::char_traits<char>::length("密码错误"), "密码错误") == 0)
            view.PasswordRefused();
        view.ShowMessage(result.retMessage, HintKind::Information);
        result.end = LoginEnd::Refused;
        return result;
    } catch (...) {
        view.StopWait();
        result.end = LoginEnd::Failed;
        return result;
    }
}

LoginEnd RunSignInSetup(const Json::Value& answer, const LoginRequest& req, int updatePending,
                        LoginView& view) {
    HostContext& h = *g_pubdata;
    const bool fromButton = req.automatic == 0;
    // 1. The signed-in values for the plug-ins and the lock screen.
    h.m_strUserId = req.userName;
    h.m_strPassword = req.password;
    // 2. May this workstation sign in from here?
    LogBugInfo("iplt", "send", "");
    {
        CServerRequest ipLimit;
        g_nIpLimit = ipLimit.CheckLoginIpLimit7019();
    }
    LogBugInfo("iplt", "rev", g_nIpLimit != 0 ? "suc|1" : "suc|0");
    // 3. T+0.
    LoadT0Info(h, req.programDir);
    if (h.m_bT0Enabled && h.m_strT0Info[2] == "02" && h.m_strT0Info[3] != "000")
        view.ShowMessage(h.m_strT0Info[4], HintKind::Information);
    // 4. The operator's choices.
    if (fromButton) {
        SaveLoginSettings(req.programDir, req.remember, req.userName, req.password,
                          req.settings.savedPasswordKey);
        if (const auto& setAutoStart = GetLoginSeams().setAutoStart) setAutoStart(req.autoStart);
        g_bAutoRun = req.autoStart ? 1 : 0;
    }
    // 5. The IP-limit question.
    if (g_nIpLimit == 0 && !view.AskYesNo("尊敬的商户，您好！请在授权区域内使用，若有疑问，请致客服电话：" +
                                          req.settings.serviceTelephone)) {
        view.EndNotSignedIn();
        return LoginEnd::Declined;
    }
    // 6. The update order for versionkeeper.
    UpdateOrder order{field(answer, "VerStatus", 32),        field(answer, "NewSoftVer", 64),
                      field(answer, "NewDataVer", 64),       field(answer, "NewInstallMD5", 1024),
                      field(answer, "NewSoftMD5", 1024),     field(answer, "NewDataMD5", 1024),
                      field(answer, "VerDownloadPath", 2048)};
    const UpdWrite written = WriteUpdIni(req.programDir, order);
    // 7. The answer's merchant values.
    h.m_strMerchName = JsonMemberText(answer, "MerchName");
    h.m_strRole = JsonMemberText(answer, "Role");
    if (has(answer, "Telephone")) h.m_strTelephone = TrimBlanks(JsonMemberText(answer, "Telephone"));
    std::optional<int> sendFlag;
    if (has(answer, "SendFlag")) sendFlag = JsonMemberText(answer, "SendFlag") == "1" ? 1 : 0;
    h.m_strDefaultPwd = "1";
    // 8. Update decision. An order refused for its line breaks was not written:
    // versionkeeper would act on the previous one, so it is not started.
    WriteLog("初始化", "开始检查是否有更新");
    if (written != UpdWrite::Refused &&
        ShouldUpdate(order.verStatus, order.newSoftVer, order.newDataVer, h.m_strSoftVer, h.m_strDataVer)) {
        WriteLog("初始化", "检测到更新");
        SetUpdateHints(req.programDir, true);
        platform::Process keeper;
        (void)keeper.Start(req.programDir + "versionkeeper", {}, req.programDir);
    }
    // 9. Permissions and the function lists.
    const PermissionResult rights = QueryPermissions7026();
    if (rights.end != PermissionEnd::Ok) {
        view.ShowMessage(rights.message, HintKind::Warning);
        view.StopWait();
        return LoginEnd::SetupStopped;
    }
    // 10. The user-action report.
    StartWorkerThread("登陆");
    // 11, 12. Large-amount limit and pay channels.
    LogBugInfo("bs", "send", "");
    if (const char* r = bind::QueryRemark(QueryLargeAmountLimit1013())) LogBugInfo("bs", "rev", r);
    LogBugInfo("payw", "send", "");
    if (const char* r = bind::QueryRemark(QueryPayChannels7025())) LogBugInfo("payw", "rev", r);
    // 13. Terminal-management check.
    if (!h.m_strTerminal.empty())
        startTmsCheck();
    else
        WriteLog("tms更新检查", "从数据库中读取的终端号为空");
    // 14. Card phone.
    LoadCardPhone(h);
    // 15. Financing service.
    if (answer.isMember("TongZiJie") && answer["TongZiJie"].isObject()) {
        const Json::Value& t = answer["TongZiJie"];
        h.m_strFinFacility = JsonMemberText(t, "Facility");
        h.m_strFinIsView = JsonMemberText(t, "IsView");
        h.m_strFinDayPercent = JsonMemberText(t, "DayPercent");
    }
    // 16. Who pays the fee.
    if (!has(answer, "MerIsMerchFee")) {
        h.m_strMerIsMerchFee = "1";
        WriteLog("商家付手续费");
    } else {
        const std::string fee = JsonMemberText(answer, "MerIsMerchFee");
        WriteLog("付手续费标志:", fee.c_str());
        h.m_strMerIsMerchFee = TrimBlanks(fee);
        if (h.m_strMerIsMerchFee == "1") {
            WriteLog("商家付手续费");
        } else if (h.m_strMerIsMerchFee == "0") {
            WriteLog("持卡人付手续费");
        } else if (h.m_strMerIsMerchFee == "null") {
            h.m_strMerIsMerchFee = "1";
            WriteLog("商家付手续费");
        }
    }
    // 17. Pre-generated merchant.
    if (has(answer, "MerPreGenerate")) {
        h.m_strMerPreGenerate = JsonMemberText(answer, "MerPreGenerate");
        WriteLog("是否预生成商户：", h.m_strMerPreGenerate.c_str());
    } else {
        h.m_strMerPreGenerate = "1";
    }
    if (has(answer, "MerPreUsed")) {
        h.m_strMerPreUsed = JsonMemberText(answer, "MerPreUsed");
        WriteLog("是否被使用：", h.m_strMerPreUsed.c_str());
    } else {
        h.m_strMerPreUsed = "0";
    }
    // 18, 19. Goods download on an empty goods table, for a login from the button.
    view.HideStartWindow();
    if (fromButton) {
        int goods = -1;
        {
            CClientDb db;
            if (db.Open(req.programDir + "client.db")) {
                goods = db.CountGoods();
                db.Close();
            }
        }
        if (goods == 0) view.RunGoodsDownload(updatePending == 1);
    }
    // 20. Signed in.
    view.SignedIn(rights.auth, sendFlag);
    return LoginEnd::SignedIn;
}
