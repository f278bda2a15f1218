#include "termfleet/tms_relay.h"

#include <chrono>
#include <cstdlib>

#include "platform/clock.h"
#include "xml/xml_config.h"

namespace termfleet {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kConnectWait{10000};
constexpr milliseconds kSendWait{10000};
// Once a frame has begun its rest must follow; a half-read frame cannot be
// resynchronised on a stream.
constexpr milliseconds kFrameRestWait{10000};

}  // namespace

TmsServerAddress ReadServerAddress(const std::string& dir) {
    TmsServerAddress a;
    const std::string path = dir + "/termfleet.xml";
    CXmlConfig config;
    char host[100] = {};
    if (config.GetValue(path.c_str(), xml::kInfoSection, "TmsHost", host) && host[0]) a.host = host;
    char port[100] = {};
    if (config.GetValue(path.c_str(), xml::kInfoSection, "TmsPort", port)) {
        char* end = nullptr;
        const long v = std::strtol(port, &end, 10);
        if (end != port && *end == '\0' && v > 0 && v < 65536) a.port = static_cast<std::uint16_t>(v);
    }
    return a;
}

TmsRelay::TmsRelay(TmsStore& store, Show show)
    : store_(store), show_(std::move(show)), terminal_(store, [this](const std::string& t) { ShowUpdateText(t); }) {}

void TmsRelay::ShowUpdateText(const std::string& text) {
    std::string shown = text.substr(0, 8191);
    store_.LogShownText(shown);
    if (show_) show_(shown);
}

int TmsRelay::RunTerminalUpdate(const TmsServerAddress& server) {
    int result = -1;
    if (lock_.AcquirePortLock() != 0) {
        ShowUpdateText("请求串口资源失败");
        platform::SleepMs(2000);
        return -1;  // the other holder's state is left as it was
    }
    ShowUpdateText("请求串口资源成功");
    int port = 0;
    if (terminal_.SearchTerminalPort(&port) != 0) {
        ShowUpdateText("查找机具失败,请检查连接是否正确");
    } else {
        ShowUpdateText("进入tms更新流程,请查看机具...\n");
        result = TmsCenYueComServerLine(server, port);
        terminal_.CloseRelayPort();
        ShowUpdateText(result == -1 ? "机具更新失败" : "机具更新成功,请等待pos返回交易界面");
    }
    lock_.ReleasePortLock();
    return result;
}

int TmsRelay::receiveServerFrame(Bytes& frame) {
    std::uint8_t head[2];
    std::size_t got = 0;
    const platform::NetError e = tcp_.Receive(head, 2, got, milliseconds(kServerSilentSeconds * 1000));
    if (e == platform::NetError::Timeout) return 0;
    if (e != platform::NetError::Ok) return -1;
    if (got == 1 && tcp_.ReceiveAll(head + 1, 1, kFrameRestWait) != platform::NetError::Ok) return -1;
    const std::size_t len = (static_cast<std::size_t>(head[0]) << 8) | head[1];
    frame.assign(head, head + 2);
    frame.resize(len + 2);
    if (len > 0 && tcp_.ReceiveAll(frame.data() + 2, len, kFrameRestWait) != platform::NetError::Ok) return -1;
    return 1;
}

int TmsRelay::TmsCenYueComServerLine(const TmsServerAddress& server, int terminalPort) {
    if (!tcp_.connected() && tcp_.Connect(server.host, server.port, kConnectWait) != platform::NetError::Ok) {
        tcp_.Close();
        return -1;
    }
    Bytes frame;
    int rc = terminal_.ReceiveTerminalFrame(frame, terminalPort);
    if (rc != 0) return rc;
    for (;;) {
        if (tcp_.Send(frame.data(), frame.size(), kSendWait) != platform::NetError::Ok) return -1;
        Bytes answer;
        const int got = receiveServerFrame(answer);
        if (got < 0) return -1;
        if (got > 0) {
            if (answer.size() - 2 > kMaxRelayData) {
                store_.LogText("服务器数据过长,无法转给机具", "错误");
                return -1;
            }
            if (terminal_.SendServerDataToTerminal(answer.data(), static_cast<int>(answer.size())) != 0)
                return -1;
        }
        rc = terminal_.ReceiveTerminalFrame(frame, terminalPort);
        if (rc != 0) return rc;
    }
}

}  // namespace termfleet
