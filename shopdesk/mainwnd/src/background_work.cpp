#include "mainwnd/background_work.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/helpers.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/public_data.h"
#include "base/request_head.h"
#include "base/server_request.h"
#include "clientdb/sql.h"
#include "platform/process.h"
#include "platform/socket.h"
#include "platform/ui/window.h"
#include "xml/xml_config.h"

using namespace std::chrono_literals;

namespace {

std::string InfoValue(const std::string& file, const char* key, std::size_t capacity, bool* found = nullptr) {
    std::vector<char> buffer(capacity + 1, '\0');
    CXmlConfig config;
    const bool ok = config.GetValue(file.c_str(), xml::kInfoSection, key, buffer.data(), capacity);
    if (found) *found = ok;
    return ok ? std::string(buffer.data()) : std::string();
}

// Sleeps up to `ms` in short steps; false when stopped.
bool SleepUnlessStopped(int ms, const platform::StopFlag& stop) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (stop.requested()) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(50ms, end - std::chrono::steady_clock::now()));
    }
    return !stop.requested();
}

std::string Field(const CClientDb::NamedRow& row, const char* name) {
    for (const auto& [column, value] : row)
        if (column == name) return value;
    return {};
}

}  // namespace

// ---- terminal update ----

bool TerminalUpdateDue(const std::string& isSupport, const std::string& posVersion, const std::string& lastVersion) {
    return isSupport == "YES" && std::atol(posVersion.c_str()) < std::atol(lastVersion.c_str());
}

bool RunTermUpdate(HostContext& ctx, const platform::StopFlag& stop) {
    std::string isSupport, posVersion, lastVersion;
    {
        CClientDb store;
        if (store.Open(ctx.m_strAppDir + "brisko.sqlite")) {
            store.GetTerminalParam("TMS_isSupport", isSupport);
            store.GetTerminalParam("TMS_PosVersion", posVersion);
            store.GetTerminalParam("TMS_pos_lastversion", lastVersion);
            store.Close();
        }
    }
    isSupport = isSupport.substr(0, 8);
    posVersion = posVersion.substr(0, 19);
    lastVersion = lastVersion.substr(0, 19);
    if (isSupport.empty() || posVersion.empty() || lastVersion.empty()) {
        WriteLog("tms更新", "没有找到数据库字段");
        return false;
    }
    if (!TerminalUpdateDue(isSupport, posVersion, lastVersion)) return false;
    ctx.m_nTmsIdle = 0;
    platform::Process fleet;
    const auto started = fleet.Start(ctx.m_strAppDir + "termfleet", {}, ctx.m_strAppDir, platform::ui::SW_SHOWNORMAL);
    if (started == platform::ProcessError::Ok) {
        // An exit meanwhile stops the wait only; the terminal's update goes on.
        while (fleet.Wait(100ms) == platform::ProcessError::Timeout && !stop.requested()) {
        }
        WriteLog("tms更新进程退出", "");
    } else {
        WriteLog("启动tms更新进程失败,错误码是:", std::to_string(int(started)).c_str());
    }
    ctx.m_nTmsIdle = 1;
    return started == platform::ProcessError::Ok;
}

// ---- unread count ----

std::optional<std::string> QueryUnreadCount() {
    WriteLog("CMainFrame", "查看有多少未读消息.");
    try {
        char merchant[20] = {};
        LookupNamedValue("CYMERCHID", merchant, sizeof merchant);
        CServerRequest request;
        request.SetSectionName(2, "UserData");
        request.FillHeadFromConfig("7024", GetTimeHHMMSS(), 2);
        request.AddRequestField(2, "MerchNo", merchant);
        char message[kRequestMessageSize] = {};
        const int result = request.SendAndUnpack(message);
        request.SetSectionName(2, "userData");
        if (result != 0) return std::nullopt;
        char num[10] = {};
        request.JsonFieldText("Num", num, sizeof num);
        const std::string caption = std::string("   ") + num;
        WriteLog("主界面,有多少条短信未读显示", caption.c_str());
        return caption;
    } catch (...) {
        return std::nullopt;
    }
}

// ---- server check ----

int ServerCheck(const std::string& programDir) {
    const std::string addr = programDir + xml::kAddrXml;
    if (std::atoi(InfoValue(addr, "type", 10).c_str()) == 1) return 0;
    const std::string ip1 = InfoValue(addr, "ip1", 199);
    const auto slashes = ip1.find("//");
    if (slashes == std::string::npos) {
        WriteLog("没有找到//", "");
        return 1;
    }
    const std::string rest = ip1.substr(slashes + 2);
    const auto slash = rest.find('/');
    if (slash == std::string::npos) {
        WriteLog("没有找到/", "");
        return 1;
    }
    const std::string hostPort = rest.substr(0, slash);
    const auto colon = hostPort.find(':');
    if (colon == std::string::npos) {
        WriteLog("没有找到\":\"", "");
        return 1;
    }
    const std::string host = hostPort.substr(0, colon);
    const long port = std::strtol(hostPort.c_str() + colon + 1, nullptr, 10);
    platform::TcpClient socket;
    const platform::NetError e = port > 0 && port < 65536
                                     ? socket.Connect(host, std::uint16_t(port), 10s)
                                     : platform::NetError::BadAddress;
    if (e == platform::NetError::BadAddress && socket.systemError() == 0) {
        WriteLog("gethostbyname失败", ("错误码:" + std::to_string(int(e))).c_str());
        return 1;
    }
    if (e != platform::NetError::Ok) {
        WriteLog("connect失败", ("错误码:" + std::to_string(socket.systemError())).c_str());
        return 1;
    }
    WriteLog("connect成功", "修改type的值");
    CXmlConfig config;
    config.SetValue(addr.c_str(), xml::kInfoSection, "type", "1");
    socket.Close();
    return 0;
}

int AdvertSwitch(const std::string& programDir, const platform::StopFlag& stop) {
    const std::string adv = programDir + xml::kAdvXml;
    bool found = false;
    const std::string sw = InfoValue(adv, "switch", 9, &found);
    if (!found) {
        WriteLog("登陆", "装载adv.xml失败,或者没有switch项");
        return -1;
    }
    if (!sw.empty() && sw[0] == '0') {
        WriteLog("登陆", "不需要跳转网页");
        return -1;
    }
    const struct {
        const char* key;
        std::size_t capacity;
        const char* missing;
    } keys[] = {{"localswitch", 9, "装载adv.xml失败,或者没有localswitch项"},
                {"timer", 9, "装载adv.xml失败,或者没有timer项"},
                {"addr", 299, "装载adv.xml失败,或者没有addr项"}};
    std::string timer;
    for (const auto& k : keys) {
        const std::string v = InfoValue(adv, k.key, k.capacity, &found);
        if (!found) {
            WriteLog("登陆", k.missing);
            return -1;
        }
        if (std::string(k.key) == "timer") timer = v;
    }
    InfoValue(adv, "transactionsw", 9, &found);
    if (!found) WriteLog("登陆", "装载adv.xml失败,或者没有transactionsw项");
    long seconds = std::strtol(timer.c_str(), nullptr, 10);
    if (seconds <= 0 || seconds > 3600) seconds = 10;
    SleepUnlessStopped(int(seconds * 1000), stop);
    return int(seconds);
}

// ---- diagnostic upload ----

std::function<int(const std::string&, std::string&)> FrontEndPost(const std::string& url, int timeoutSeconds) {
    return [url, timeoutSeconds](const std::string& body, std::string& reply) {
        std::string whole;
        char error[kHttpErrorTextSize] = {};
        if (HttpPostJson(url, body, whole, error, timeoutSeconds) != 0 || whole.empty()) return 1;
        reply = whole.compare(0, body.size(), body) == 0 ? whole.substr(body.size()) : whole;
        return 0;
    };
}

std::string DiagnosticRowText(const CClientDb::NamedRow& row) {
    return Field(row, "date") + Field(row, "time") + "=" + Field(row, "type") + "=" + Field(row, "action") + "=" +
           Field(row, "remark");
}

Json::Value BuildDiagnosticRows(const std::vector<CClientDb::NamedRow>& rows) {
    Json::Value out(Json::objectValue);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].empty()) {
            WriteLog("表中读取数据失败", "");
            continue;
        }
        out["log" + std::to_string(i)] = DiagnosticRowText(rows[i]);
    }
    return out;
}

int SendDiagnosticReport(const DiagnosticUpload& up, const std::string& text, int* sendFlag, std::string& flagText) {
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const bool last = attempt == 2;
        if (flagText == "0") {
            WriteLog("后台返回停止发送", "线程退出");
            return 1;
        }
        std::string reply;
        const int posted = up.post ? up.post(text, reply) : 1;
        if (posted != 0) {
            WriteLog("发送故障报文失败", "网络连接失败");
            if (last) WriteLog("发送故障报文2次", "网络连接失败线程直接退出");
            continue;
        }
        if (reply.empty()) {
            if (last) WriteLog("发送故障报文2次", "接收的报文有问题线程直接退出");
            continue;
        }
        DebugOutLine("返回报文" + reply);
        Json::Value parsed;
        if (reply.size() > 1023 || !ParseJsonText(reply, parsed) || !parsed.isObject()) {
            WriteLog("发送故障报文失败", "解包失败");
            if (last) WriteLog("发送故障报文2次", "解包失败线程直接退出");
            continue;
        }
        const std::string code = parsed["RetCode"].isString() ? parsed["RetCode"].asString() : std::string();
        const std::string message = parsed["RetMessage"].isString() ? parsed["RetMessage"].asString() : std::string();
        const Json::Value& flag = parsed["SendFlag"];
        flagText = flag.isString() ? flag.asString() : flag.isNumeric() ? std::to_string(flag.asInt()) : "1";
        if (sendFlag) *sendFlag = std::atoi(flagText.c_str());
        if (code == "00") return 0;
        WriteLog("发送故障报文失败，错误信息", message.c_str());
        if (last) WriteLog("发送故障报文2次,错误信息", message.c_str());
    }
    return 1;
}

int RunDiagnosticUpload(const DiagnosticUpload& up, const std::string& programDir, const platform::StopFlag& stop) {
    Json::Value fixed(Json::objectValue);
    fixed["CYMerchNo"] = up.merchNo;
    fixed["CYTermNo"] = up.termNo;
    fixed["CYClientID"] = up.clientId;
    fixed["CYappId"] = "CYPCID";
    CClientDb store;
    if (!store.Open(programDir + "client.db")) return 0;
    // Rows sent are removed: a power cut may bring some back, never damage the store.
    store.SetCommitSync(CClientDb::CommitSync::Relaxed);
    const clientdb::sql::Name table("buginfo");
    const int count = store.CountRows(table);
    if (count <= 0) {
        WriteLog("没有记录线程直接退出", "");
        return 0;
    }
    WriteLog("总记录数为:", std::to_string(count).c_str());
    struct Batch {
        int rows;
        Json::Value sum;
        int index;  // -1: the single message or the remainder
    };
    std::vector<Batch> batches;
    if (count <= 10) {
        batches.push_back({count, Json::Value(count), -1});
    } else {
        for (int i = 0; i < count / 10; ++i) batches.push_back({10, Json::Value("10"), i});
        if (count % 10) batches.push_back({count % 10, Json::Value(std::to_string(count % 10)), -1});
    }
    int deleted = 0;
    std::string flagText = "1";
    for (const Batch& b : batches) {
        if (stop.requested()) break;
        std::vector<CClientDb::NamedRow> rows;
        const auto readStart = std::chrono::steady_clock::now();
        store.SelectFirstRows(table, b.rows, rows);
        const auto readTime = std::chrono::steady_clock::now() - readStart;
        Json::Value message = fixed;
        message["AppHead"] = FillAppHead("2022");
        message["sum"] = b.sum;
        message["TransDataReq"] = BuildDiagnosticRows(rows);
        const std::string text = WriteJsonCompact(message);
        DebugOutLine("发送的报文" + text);
        int sendFlag = 1;
        if (SendDiagnosticReport(up, text, &sendFlag, flagText) != 0) {
            WriteLog("发送故障线程退出", "");
            return deleted;
        }
        if (b.index >= 0) WriteLog(("第" + std::to_string(b.index) + "次发送数据").c_str(), "");
        // Only the rows this message carried: rows logged meanwhile lie behind them.
        const auto removeStart = std::chrono::steady_clock::now();
        store.DeleteFirstRows(table, int(rows.size()));
        if (up.onBatchSql) up.onBatchSql(readTime, std::chrono::steady_clock::now() - removeStart);
        deleted += int(rows.size());
        if (sendFlag == 0) {
            WriteLog("后台要求前端停止发送数据", "线程退出");
            return deleted;
        }
    }
    WriteLog("发送完毕", "线程退出");
    return deleted;
}
