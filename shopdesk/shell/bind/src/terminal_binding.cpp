#include "bind/terminal_binding.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/function_lists.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/local_time.h"
#include "base/program_keys.h"
#include "base/request_head.h"
#include "base/server_request.h"
#include "bind/query_remark.h"
#include "clientdb/client_db.h"
#include "platform/paths.h"
#include "xml/server_rotation.h"
#include "xml/xml_config.h"

namespace bind {

namespace {

std::mutex g_serialLock;
std::function<std::uint32_t()> g_serialOverride;

HostContext& host() {
    if (!g_pubdata) throw std::runtime_error("no host record");
    return *g_pubdata;
}

std::string dbPath() {
    return platform::JoinPath(host().m_strAppDir, "client.db").string();
}
std::string xmlPath(const char* name) {
    return platform::JoinPath(host().m_strAppDir, name).string();
}

// The answer of an exchange: what follows the echoed request; empty for none.
std::string postForAnswer(const std::string& body, int timeoutSeconds, std::string* error = nullptr) {
    std::string reply;
    char errorText[kHttpErrorTextSize] = {};
    HttpPostJson(host().m_strUrl, body, reply, errorText, timeoutSeconds);
    if (error) *error = errorText;
    return reply.size() > body.size() ? reply.substr(body.size()) : std::string();
}

std::string dataTimeText(const LocalTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

void logQueryResult(const char* type, int result) {
    if (const char* remark = QueryRemark(result)) LogBugInfo(type, "rev", remark);
}

}  // namespace

const char* QueryRemark(int result) {
    switch (result) {
        case 0:
            return "suc";
        case 1:
            return "tout";
        case 2:
            return "json";
        case 3:
            return "fail";
    }
    return nullptr;
}

void TerminalBinding::SetVolumeSerialOverride(std::function<std::uint32_t()> serial) {
    std::lock_guard<std::mutex> hold(g_serialLock);
    g_serialOverride = std::move(serial);
}

MachineTexts TerminalBinding::CurrentMachineTexts() {
    std::function<std::uint32_t()> fixed;
    {
        std::lock_guard<std::mutex> hold(g_serialLock);
        fixed = g_serialOverride;
    }
    return MachineTextsFromSerial(fixed ? fixed() : ProgramVolumeSerial(host().m_strAppDir));
}

TerminalBinding::TerminalBinding(BindPrompts& prompts, BindServices services, bool rebind)
    : prompts_(prompts), services_(std::move(services)), rebind_(rebind) {}

bool TerminalBinding::Bind(const BindFields& fields) {
    try {
        return bindSteps(fields);
    } catch (const std::exception&) {
        prompts_.Hint(kCommFailed, 2);
        return false;
    }
}

bool TerminalBinding::bindSteps(const BindFields& f) {
    const FieldCheck check = CheckBindFields(f);
    if (check != FieldCheck::Ok) {
        prompts_.Hint(FieldCheckText(check), FieldCheckKind(check));
        return false;
    }
    HostContext& h = host();
    const std::string iniPath = ConfigIniPath(h.m_strAppDir);

    if (rebind_) {
        if (!prompts_.Confirm(kRebindQuestion)) return false;
        // Emptied before the request: a failed re-bind leaves no old binding behind.
        WriteOwnerOnlyFile(iniPath, "");
        CClientDb store;
        if (store.Open(dbPath())) store.ClearLocalData();
    }

    const LocalTime now = NowLocal();
    CClientDb store;
    store.Open(dbPath());
    const MachineTexts machine = CurrentMachineTexts();
    BindRequest req;
    req.protectedPassword = ProtectBindPassword(f.password, LoginMasterKey());
    req.dataTime = dataTimeText(now);
    req.clientId = MakeClientId(machine.hex);
    store.NextSerialNo(req.serialNo);
    req.hardVer = h.m_strHardVer;
    req.softVer = h.m_strHeadSoftVer;
    req.webId = f.webId;
    req.termNo = f.termNo;
    req.userName = f.userName;
    req.appOs = h.m_strAppOS;
    req.appName = h.m_strAppName;
    req.appOsInfo = h.m_strAppOsDetail;

    const std::string body = WriteJsonCompact(Build8000(req));
    WriteLog("发送报文8000", MaskForLog(body, {"Password"}).c_str());
    LogBugInfo("bid", "send", "");
    const std::string answer = postForAnswer(body, 10);
    if (answer.empty()) {
        LogBugInfo("bid", "rev", "tout");
        prompts_.Hint(kNoConnection, 2);
        return false;
    }
    WriteLog("返回报文", MaskForLog(answer, {"TMK", "TMKCheck"}).c_str());

    const ParsedAnswer parsed = ParseBindAnswer(answer);
    switch (parsed.kind) {
        case AnswerKind::NotJson:
            LogBugInfo("bid", "rev", "json");
            prompts_.Hint(kBadAnswer, 2);
            return false;
        case AnswerKind::Refused:
            LogBugInfo("bid", "rev", "fail");
            store.Close();
            prompts_.Hint(parsed.answer.retMessage, 1);
            return false;
        case AnswerKind::BadField:
            LogBugInfo("bid", "rev", IsBindSuccess(parsed.answer.retCode) ? "suc" : "fail");
            throw std::runtime_error("answer field of another type");
        case AnswerKind::Ok:
            break;
    }
    LogBugInfo("bid", "rev", "suc");
    const BindAnswer& a = parsed.answer;

    {
        CServerRequest request;
        ipLimit_ = request.CheckLoginIpLimit7019();
    }
    LogBugInfo("iplt", "rev", ipLimit_ != 0 ? "suc|1" : "suc|0");

    if (services_.loadT0Info) services_.loadT0Info();
    if (h.m_bT0Enabled && h.m_strT0Info[kT0StateIndex] == "02" &&
        h.m_strT0Info[kT0NoticeLengthIndex] != "000")
        prompts_.Hint(h.m_strT0Info[kT0NoticeIndex], 0);

    WriteOwnerOnlyFile(iniPath, ConfigIniText(f.webId, f.termNo, a));

    h.m_strClientId = a.clientId;
    h.m_strMerchNo = f.webId;
    h.m_strTermNo = f.termNo;
    h.m_strMerchName = a.merchName;
    h.m_strUserId = f.userName;
    h.m_strPassword = f.password;

    clientdb::TerminalPara row;
    row.SerialNo = req.serialNo;
    row.DataTime = req.dataTime;
    row.HardVer = req.hardVer;
    row.SoftVer = req.softVer;
    row.CYInstNo = "00000000";
    row.CYMerchNo = f.webId;
    row.CYTermNo = f.termNo;
    row.CYClientID = a.clientId;
    row.CYCleintAuthCode = ClientAuthCode();
    row.UserName = f.userName;
    row.RetCode = a.retCode;
    row.RetMessage = a.retMessage;
    row.TMK = a.tmk;
    row.TMKCheck = a.tmkCheck;
    store.InsertTerminalPara(row);
    store.Close();

    if (a.telephone) h.m_strTelephone = *a.telephone;
    if (a.sendFlag) sendFlag_ = *a.sendFlag == "1" ? 1 : 0;
    h.m_strRole = a.role;

    {
        const std::string config = xmlPath(xml::kConfigXml);
        CXmlConfig xml;
        xml.AddValue(config.c_str(), xml::kInfoSection, "CYMerchNo", f.webId.c_str());
        xml.AddValue(config.c_str(), xml::kInfoSection, "CYInstNo", "00000000");
        xml.AddValue(config.c_str(), xml::kInfoSection, "CYClientID", a.clientId.c_str());
        WriteLog("客户端绑定", "成功");
        xml.SetValue(config.c_str(), xml::kInfoSection, "WetherBind", "1");
    }

    if (!QueryPermissions7026()) return false;

    LogBugInfo("bs", "send", "");
    logQueryResult("bs", QueryLargeAmountLimit1013());

    StartWorkerThread("绑定");

    if (ipLimit_ == 0 && !prompts_.AskYesNo(std::string(kAreaQuestion) + ServicePhone())) {
        quit_ = true;
        if (services_.requestQuit) services_.requestQuit();
        return false;
    }

    LogBugInfo("payw", "send", "");
    logQueryResult("payw", QueryPayChannels7025());

    if (!h.m_strTerminal.empty()) {
        if (services_.startFirmwareCheck) services_.startFirmwareCheck();
    } else {
        WriteLog("tms更新检查", "从数据库中读取的终端号为空");
    }

    if (services_.queryCardPhone) services_.queryCardPhone();

    applyFinancing(a);

    prompts_.RunDataDownload();

    if (services_.saveLoginSettings) services_.saveLoginSettings(f.userName, f.password);

    WriteLog("客户端绑定", "成功");
    return true;
}

void TerminalBinding::applyFinancing(const BindAnswer& a) {
    HostContext& h = host();
    h.m_strFinFacility = a.hasTongZiJie ? a.facility : "";
    h.m_strFinIsView = a.hasTongZiJie ? a.isView : "0";
    h.m_strFinDayPercent = a.hasTongZiJie ? a.dayPercent : "";
    h.m_strMerIsMerchFee = MerchFeeFlag(a.merIsMerchFee);
    DebugOutLine("重绑定后手续费权限：");
    DebugOutLine(h.m_strMerIsMerchFee);
    WriteLog(h.m_strMerIsMerchFee == "0" ? "重绑定:持卡人付手续费" : "重绑定:商家付手续费");
}

bool TerminalBinding::QueryPermissions7026() {
    HostContext& h = host();
    // A re-bind drops the entries of the earlier sign-in.
    if (rebind_) ClearFunctionLists();
    Json::Value m(Json::objectValue);
    m["AppHead"] = FillAppHead("7026");
    Json::Value user(Json::objectValue);
    user["UserName"] = h.m_strUserId;
    user["MerchNo"] = h.m_strMerchNo;
    user["Id"] = "";
    user["ReqType"] = "C";
    m["UserData"] = user;
    const std::string body = WriteJsonCompact(m);
    LogBugInfo("fah", "send", "");
    const std::string answer = postForAnswer(body, 30).substr(0, 10240);
    WriteLog("7026返回", answer.c_str());
    if (answer.empty()) {
        // No answer fails as at login: going on would bind with no functions and
        // an empty permission text.
        LogBugInfo("fah", "rev", "tout");
        prompts_.Hint("获取权限失败，网络故障,请检查网络连接", 1);
        WriteLog("7026权限控件报文发送失败,网络故障");
        return false;
    }
    Json::Value v;
    if (!ParseJsonText(answer, v) || !v.isObject()) {
        LogBugInfo("fah", "rev", "json");
        prompts_.Hint("获取用户信息失败,请重新登录", 1);
        WriteLog("7026权限控件报文发送失败,返回报文有误");
        return false;
    }
    if (JsonMemberText(v, "RetCode") != "7026_00") {
        LogBugInfo("fah", "rev", "fail");
        prompts_.Hint("获取用户信息失败，" + JsonMemberText(v, "RetMessage"), 1);
        return false;
    }
    LogBugInfo("fah", "rev", "suc");
    auth_ = JsonMemberText(v, "Auth");
    AppendFunctionTree(v["position"]);
    return true;
}

std::string TerminalBinding::FindMerchantId(const std::string& userName) {
    if (userName.empty()) {
        prompts_.Hint("请输入用户名", 1);
        return {};
    }
    HostContext& h = host();
    bool found = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int r = QueryMerchantNo1010(userName);
        if (r == 0) {
            found = true;
            prompts_.Hint("您的岑越网ID为:" + h.m_strMerchNo, 1);
            break;
        }
        if (r == 1) break;
        // No answer: the next server of addr.xml.
        const xml::ServerAddresses rotated = xml::RotateServer(xmlPath(xml::kAddrXml));
        if (rotated.url) h.m_strUrl = *rotated.url;
        if (rotated.downUrl) h.m_strDownUrl = *rotated.downUrl;
        const int next = rotated.type;
        if (next == 1) {
            prompts_.Hint(kNoConnection, 0);
            break;
        }
    }
    return found ? h.m_strMerchNo : std::string();
}

}  // namespace bind
