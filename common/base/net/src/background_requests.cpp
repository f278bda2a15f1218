#include "base/background_requests.h"

#include "base/function_permission_cache.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "background_queue.h"
#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/helpers.h"
#include "base/hint_box.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/local_time.h"
#include "base/request_head.h"
#include "platform/module.h"

namespace {

constexpr int kTimeoutSeconds = 30;
constexpr int kTimeout1010Seconds = 10;
constexpr const char* kNoRights = "您尚未拥有该功能的操作权限，请与新增业务界面申请开通";

std::string host(std::string HostContext::*member) {
    return g_pubdata ? g_pubdata->*member : std::string();
}

std::string cut(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

// Posts a message to the front end; the reply proper (what follows the echoed body),
// empty when nothing came back.
std::string post(const std::string& body, int timeoutSeconds, char* error = nullptr) {
    std::string reply;
    char localError[kHttpErrorTextSize] = {};
    HttpPostJson(host(&HostContext::m_strUrl), body, reply, error ? error : localError, timeoutSeconds);
    const std::string sent(body.c_str());
    return reply.size() > sent.size() ? reply.substr(sent.size()) : std::string();
}

// The values the workers use are never destroyed, so that a job still running when the
// process ends (its queue joins it last) finds them.
struct Queues {
    base_detail::BackgroundQueue addressReports;
    base_detail::BackgroundQueue actionReports;
    base_detail::BackgroundQueue queries;
};

Queues& queues() {
    static Queues q;
    return q;
}

std::mutex& reportLock() {
    static std::mutex& lock = *new std::mutex;  // serialises the 1009 reports, also when called directly
    return lock;
}

struct PayChannels {
    std::mutex lock;
    std::vector<std::string> list;
    bool received = false;
};

PayChannels& payChannels() {
    static PayChannels& p = *new PayChannels;
    return p;
}

std::atomic<int>& serial1010() {
    static std::atomic<int> counter{1};
    return counter;
}

// Keeps the module that holds this code loaded for the rest of the process.
void holdThisModule() {
    static std::mutex& lock = *new std::mutex;
    static platform::Module& pinned = *new platform::Module;
    static bool tried = false;
    std::lock_guard<std::mutex> hold(lock);
    // Once: code linked into the program itself cannot be pinned, and a
    // failed try per request would search the loader's lists each time.
    if (tried) return;
    tried = true;
    (void)pinned.Pin(reinterpret_cast<const void*>(&holdThisModule));
}

}  // namespace

int Next1010SerialNo() {
    return TakeSerialNo(serial1010());
}

bool StartDllWorker(const std::string& orderNo, bool holdModule) {
    if (holdModule) holdThisModule();
    return queues().addressReports.post([orderNo] { AddressReportThread(orderNo); });
}

int AddressReportThread(const std::string& orderNo) {
    WriteLog("另外的线程发送IP地址给后台", "线程启动");
    std::string ip, address;
    GetIpAndAddress(ip, address);
    Json::Value root(Json::objectValue);
    root["AppHead"] = FillAppHead("7018");
    Json::Value& trans = root["TransData"];
    trans["CYInstNo"] = host(&HostContext::m_strInstNo);
    trans["CYMerchNo"] = host(&HostContext::m_strMerchNo);
    trans["CYUserName"] = host(&HostContext::m_strUserId);
    trans["ReqType"] = "C";
    Json::Value& user = root["UserData"];
    user["Ip"] = ip;
    user["Address"] = address;
    user["OrderNo"] = orderNo;
    const std::string body = WriteJsonCompact(root);
    DebugOutLineStd(body);
    post(body, kTimeoutSeconds);
    WriteLog("另外的线程发送IP地址给后台", "线程结束");
    return 0;
}

bool StartWorkerThread(const std::string& actionName) {
    return queues().actionReports.post([actionName] { SendActionReport(actionName); });
}

int SendActionReport(const std::string& actionName) {
    std::lock_guard<std::mutex> hold(reportLock());
    WriteLog("发送1009交易", "线程启动");
    std::string ip, address;
    GetIpAndAddress(ip, address);
    Json::Value root(Json::objectValue);
    root["AppHead"] = FillAppHead("1009");
    Json::Value& user = root["UserData"];
    user["merch"] = host(&HostContext::m_strMerchNo);
    user["username"] = host(&HostContext::m_strUserId);
    user["name"] = actionName;
    user["ReqType"] = "C";
    user["Ip"] = ip;
    post(WriteJsonCompact(root), kTimeoutSeconds);
    WriteLog("发送1009交易", "线程结束");
    return 0;
}

int QueryMerchantNo1010(const std::string& userName) {
    WriteLog("发送1010交易", "启动");
    const LocalTime now = NowLocal();
    char time[32];
    std::snprintf(time, sizeof time, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    Json::Value root(Json::objectValue);
    Json::Value& head = root["AppHead"];
    head["TransType"] = "1010";
    head["SerialNo"] = std::to_string(Next1010SerialNo());
    head["DataTime"] = time;
    head["HardVer"] = host(&HostContext::m_strHardVer);
    head["SoftVer"] = host(&HostContext::m_strHeadSoftVer);
    root["UserData"]["username"] = userName;
    const std::string body = WriteJsonCompact(root);
    DebugOutLineStd(body);
    char error[kHttpErrorTextSize] = {};
    const std::string reply = post(body, kTimeout1010Seconds, error);
    if (reply.empty()) {
        WriteLog("获取岑越商户id失败,错误信息", error);
        return 2;
    }
    DebugOutLineStd(reply);
    Json::Value parsed;
    if (!ParseJsonText(reply, parsed) || !parsed.isObject()) {
        ShowHintBox("获取商户号失败", HintKind::Warning);
        return 1;
    }
    if (JsonMemberText(parsed, "RetCode") != "1010_00") {
        ShowHintBox(JsonMemberText(parsed, "RetMessage"), HintKind::Warning);
        return 1;
    }
    const std::string merch = JsonMemberText(parsed, "Merch");
    if (g_pubdata) g_pubdata->m_strMerchNo = merch;
    WriteLog("发送1010交易结束获取的商户号是:", merch.c_str());
    return 0;
}

int QueryLargeAmountLimit1013() {
    Json::Value root(Json::objectValue);
    root["AppHead"] = FillAppHead("1013");
    root["UserData"]["merchId"] = host(&HostContext::m_strMerchNo);
    const std::string reply = cut(post(WriteJsonCompact(root), kTimeoutSeconds), 82920);
    if (reply.empty()) {
        WriteLog("查询大额支付", "失败,原因为:网络故障");
        return 1;
    }
    Json::Value parsed;
    if (!ParseJsonText(reply, parsed) || !parsed.isObject()) {
        WriteLog("查询大额支付", "失败,原因为:前置返回报文有误");
        return 2;
    }
    if (cut(JsonMemberText(parsed, "RetCode"), 9) != "1013_00") {
        WriteLog("查询大额支付", ("失败,返回结果是:" + JsonMemberText(parsed, "RetMessage")).c_str());
        return 3;
    }
    const std::string limit = JsonMemberText(parsed, "limitAmout");
    if (g_pubdata) g_pubdata->m_dLargeAmountLimit = std::strtod(limit.c_str(), nullptr);
    WriteLog("查询大额支付", ("获取的大额金额是" + limit).c_str());
    return 0;
}

int QueryPayChannels7025() {
    auto& channels = payChannels();
    {
        std::lock_guard<std::mutex> hold(channels.lock);
        channels.list.clear();
        channels.received = false;
    }
    std::string body;
    Build7025Request(body);
    DebugOutLineStd(body);
    const std::string reply = cut(post(body, kTimeoutSeconds), 82920);
    if (reply.empty()) {
        WriteLog("查询商户的支付方式", "失败,原因为:网络故障");
        return 1;
    }
    Json::Value parsed;
    if (!ParseJsonText(reply, parsed) || !parsed.isObject()) {
        WriteLog("查询商户的支付方式", "失败,原因为:前置返回报文有误");
        return 2;
    }
    if (cut(JsonMemberText(parsed, "RetCode"), 9) != "7025_00") {
        WriteLog("查询商户的支付方式失败", "");
        return 3;
    }
    const std::string canal = cut(JsonMemberText(parsed, "PayCanal"), 10240);
    std::vector<std::string> list;
    // Only pieces that a ";" ends are channels; the text after the last one is not.
    std::size_t start = 0;
    for (auto semi = canal.find(';'); semi != std::string::npos; semi = canal.find(';', start)) {
        list.push_back(canal.substr(start, semi - start));
        start = semi + 1;
    }
    {
        std::lock_guard<std::mutex> hold(channels.lock);
        channels.received = true;
        channels.list = std::move(list);
    }
    WriteLog("查询商户的支付方式成功", ("支付方式有:" + canal).c_str());
    return 0;
}

int CheckFunctionRight7026(int functionId) {
    auto& rights = FunctionPermissionCache::Instance();
    if (const auto known = rights.Find(functionId)) {
        if (!*known) ShowHintBox(kNoRights, HintKind::Warning);
        return *known ? 1 : 0;
    }
    Json::Value root(Json::objectValue);
    root["AppHead"] = FillAppHead("7026");
    Json::Value& user = root["UserData"];
    user["UserName"] = host(&HostContext::m_strUserId);
    user["MerchNo"] = host(&HostContext::m_strMerchNo);
    user["Id"] = std::to_string(functionId);
    const std::string reply = cut(post(WriteJsonCompact(root), kTimeoutSeconds), 1023);
    if (reply.empty()) {
        ShowHintBox("网络故障,请检查网络连接", HintKind::Warning);
        WriteLog("7026权限控件报文发送失败,网络故障");
        return 0;
    }
    Json::Value parsed;
    if (!ParseJsonText(reply, parsed) || !parsed.isObject()) {
        ShowHintBox("解包错误", HintKind::Warning);
        WriteLog("7026权限控件报文发送失败,返回报文有误");
        return 0;
    }
    int result = 0;
    if (cut(JsonMemberText(parsed, "RetCode"), 9) == "7026_00") {
        const std::string auth = JsonMemberText(parsed, "Auth");
        if (auth == "true")
            result = 1;
        else if (auth == "false")
            ShowHintBox(kNoRights, HintKind::Warning);
    } else {
        ShowHintBox(kNoRights, HintKind::Warning);
    }
    rights.Add(functionId, result == 1);
    return result;
}

bool StartLargeAmountLimitQuery() {
    return queues().queries.post([] { QueryLargeAmountLimit1013(); });
}

bool StartPayChannelsQuery() {
    return queues().queries.post([] { QueryPayChannels7025(); });
}

std::vector<std::string> GetPayChannels() {
    std::lock_guard<std::mutex> hold(payChannels().lock);
    return payChannels().list;
}

bool PayChannelsReceived() {
    std::lock_guard<std::mutex> hold(payChannels().lock);
    return payChannels().received;
}

void ClearFunctionRights() {
    FunctionPermissionCache::Instance().Clear();
}

void WaitForBackgroundRequests() {
    queues().addressReports.waitIdle();
    queues().actionReports.waitIdle();
    queues().queries.waitIdle();
}
