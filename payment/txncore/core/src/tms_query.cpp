#include "tms_query.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/debug_out.h"
#include "core_state.h"
#include "txncore/records.h"
#include "txncore/status.h"

namespace txncore {

namespace {

using std::chrono::milliseconds;

constexpr std::uint8_t kPrefix[5] = {0x60, 0x00, 0x02, 0x00, 0x00};
constexpr milliseconds kConnectTimeout{5000};
constexpr milliseconds kSendTimeout{500};
constexpr milliseconds kReceiveTimeout{10000};

// The query's diagnostic trace goes to the debugger output (off unless asked for).
void Trace(const std::string& line) {
    DebugOutLine(line);
}

void Put(std::string& body, std::size_t at, std::size_t width, const std::string& text) {
    body.replace(at, std::min(width, text.size()), text.substr(0, width));
}

}  // namespace

std::uint8_t XorCheck(const std::uint8_t* bytes, std::size_t length) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < length; ++i) x ^= bytes[i];
    return x;
}

std::string TmsRequestBody(const TmsQueryRecord& r, const char* queryCode) {
    std::string body(kTmsRequestBody, ' ');
    Put(body, 0, 20, r.maker);
    Put(body, 20, 20, r.equipment);
    Put(body, 40, 38, r.serial);
    Put(body, 78, 2, "03");
    Put(body, 80, 6, "100007");
    Put(body, 86, 3, queryCode ? queryCode : "103");
    Put(body, 130, 2, "00");
    return body;
}

const char* TmsResponseText(const std::string& code) {
    static const struct {
        const char* code;
        const char* text;
    } kTexts[] = {{"00", "成功"},
                  {"01", "无此交易类型"},
                  {"96", "系统故障"},
                  {"02", "无此厂商标识"},
                  {"03", "无此终端型号标识"},
                  {"04", "无此硬件序列号"},
                  {"05", "无此下载类型"},
                  {"06", "应用名称错误"},
                  {"07", "无授权"},
                  {"08", "无此逻辑终端/无匹配逻辑终端"},
                  {"10", "不用下载"},
                  {"11", "终端状态异常"},
                  {"12", "密钥不存在"},
                  {"13", "双向认证失败"},
                  {"14", "该终端已做初始化"},
                  {"15", "策略未分配"},
                  {"16", "未上传该版本程序"},
                  {"17", "不在允许下载时间段"},
                  {"18", "无该逻辑终端信息"},
                  {"19", "该终端无有效应用"},
                  {"20", "无效原机器信息"},
                  {"21", "无效策略信息"},
                  {"22", "未进行新装机初始化"},
                  {"23", "该终端已经注册"},
                  {"24", "无效授权用户"},
                  {"25", "授权密码已失效"},
                  {"26", "授权密码有效期已过"},
                  {"27", "授权密码校验错误"},
                  {"28", "无效请求"},
                  {"29", "该机器尚未出库"},
                  {"30", "该终端未注册"}};
    for (const auto& t : kTexts)
        if (code == t.code) return t.text;
    return "未知返回码";
}

int TmsSendFrame(platform::TcpClient& socket, const std::string& body, int checkFlag) {
    std::string frame;
    const std::size_t rest = sizeof kPrefix + body.size() + (checkFlag == 0 ? 1 : 0);
    if (rest > 0xFFFF) return -1;
    frame.push_back(static_cast<char>(rest >> 8));
    frame.push_back(static_cast<char>(rest & 0xFF));
    frame.append(reinterpret_cast<const char*>(kPrefix), sizeof kPrefix);
    frame += body;
    if (checkFlag == 0)
        frame.push_back(
            static_cast<char>(XorCheck(reinterpret_cast<const std::uint8_t*>(body.data()), body.size())));
    if (socket.Send(frame.data(), frame.size(), kSendTimeout) != platform::NetError::Ok) {
        Trace("发送错误 9001");
        return -1;
    }
    return 0;
}

int TmsReceiveFrame(platform::TcpClient& socket, std::string& body, int checkFlag) {
    // The whole frame within the time-out, however the network splits it.
    const auto deadline = std::chrono::steady_clock::now() + kReceiveTimeout;
    auto left = [&] {
        const auto d = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        return d.count() > 0 ? d : milliseconds(1);
    };
    std::uint8_t len[2];
    if (socket.ReceiveAll(len, 2, left()) != platform::NetError::Ok) return -1;
    const std::size_t rest = (std::size_t(len[0]) << 8) | len[1];
    const std::size_t tail = checkFlag == 0 ? 1 : 0;
    if (rest < sizeof kPrefix + tail || rest + 2 > kTmsMaxFrame) return -1;
    std::string frame(rest, '\0');
    if (socket.ReceiveAll(&frame[0], rest, left()) != platform::NetError::Ok) return -1;
    body = frame.substr(sizeof kPrefix, rest - sizeof kPrefix - tail);
    if (checkFlag == 0 && static_cast<std::uint8_t>(frame.back()) !=
                              XorCheck(reinterpret_cast<const std::uint8_t*>(body.data()), body.size())) {
        Trace("校验错误");
        return -1;
    }
    return 0;
}

int TmsRequest(platform::TcpClient& socket, TmsQueryRecord& r, const char* queryCode) {
    if (TmsSendFrame(socket, TmsRequestBody(r, queryCode), 0) != 0) {
        Trace("fasong失败\n");
        return -1;
    }
    std::string body;
    if (TmsReceiveFrame(socket, body, 0) != 0) {
        Trace("接收失败\n");
        return -1;
    }
    std::string code;
    if (ParseTmsReply(body, r, &code) != 0) {
        if (!code.empty() && code != "00") {
            char line[128];
            std::snprintf(line, sizeof line, "应答码:%s\n%s", code.c_str(), TmsResponseText(code));
            Trace(line);
        }
        return -1;
    }
    char line[160];
    std::snprintf(line, sizeof line, "TMS最新版本:%s\n", r.lastVersion.c_str());
    Trace(line);
    std::snprintf(line, sizeof line, "BUG级别:%d--(0表示非严重BUG, 9表示严重BUG，必须强制下载)\n",
                  r.updateLevel);
    Trace(line);
    Trace("查询成功\n");
    return 0;
}

int TmsConnectAndQuery(const std::string& host, std::uint16_t port, TmsQueryRecord& r) {
    platform::TcpClient socket;
    if (socket.Connect(host, port, kConnectTimeout) != platform::NetError::Ok) {
        Trace("connect Socket Failed::" + std::to_string(socket.systemError()) + "\n");
        return -1;
    }
    const int result = TmsRequest(socket, r, "103");
    socket.Close();
    return result;
}

int TmsQuery(TmsQueryRecord& r) {
    std::string host = ReadEnvParam("TmsHost");
    if (host.empty()) host = "127.0.0.1";
    const long port = std::strtol(ReadEnvParam("TmsPort").c_str(), nullptr, 10);
    return TmsConnectAndQuery(host, static_cast<std::uint16_t>(port > 0 && port < 65536 ? port : 3459), r);
}

int CheckPosFormTms() {
    LogToStore("tms检查开始", "信息");
    TmsQueryRecord r;
    r.updateLevel = 0;
    r.maker = ReadTerParam("TMS_PosCompany").substr(0, 127);
    r.equipment = ReadTerParam("TMS_EquName").substr(0, 127);
    r.serial = ReadTerParam("TMS_Sequence").substr(0, 127);
    const int result = TmsQuery(r);
    if (result != 0) {
        LogToStore("tms检查失败", "信息");
        WriteTerParam("TMS_update_level", "0");
    } else {
        WriteTerParamInt("TMS_update_level", r.updateLevel);
        WriteTerParam("TMS_pos_lastversion", r.lastVersion.c_str());
        LogToStore("tms检查成功", "信息");
    }
    return result;
}

}  // namespace txncore
