#include "linkkeeper/link_sender.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "linkkeeper/link_log.h"
#include "platform/socket.h"

namespace linkkeeper {

std::uint16_t ClientPort() {
    const char* env = std::getenv("SUITE_LINKKEEPER_PORT");
    if (!env || !*env) return kClientPort;
    char* end = nullptr;
    const unsigned long v = std::strtoul(env, &end, 10);
    if (*end != '\0' || v == 0 || v > 65535) return kClientPort;
    return static_cast<std::uint16_t>(v);
}

const char* LinkCheckText(LinkCheck c) {
    switch (c) {
        case LinkCheck::Ok: return "ok";
        case LinkCheck::Empty: return "empty";
        case LinkCheck::TooLong: return "too long";
        case LinkCheck::NotOurLink: return "not a briskoclient link";
        case LinkCheck::ControlByte: return "control byte in the link";
    }
    return "unknown";
}

LinkCheck CheckLink(std::string_view text) {
    if (text.empty()) return LinkCheck::Empty;
    if (text.size() > kMaxLinkText) return LinkCheck::TooLong;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return LinkCheck::ControlByte;
    if (text.size() < kScheme.size()) return LinkCheck::NotOurLink;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != kScheme[i]) return LinkCheck::NotOurLink;
    return LinkCheck::Ok;
}

bool SendToClient(const std::string& text, std::uint16_t port) {
    switch (CheckLink(text)) {
        case LinkCheck::Ok: break;
        case LinkCheck::Empty: WriteLinkLog("要传送的数据为空!"); return false;
        case LinkCheck::TooLong: WriteLinkLog("发送数据过长"); return false;
        case LinkCheck::NotOurLink: WriteLinkLog("不是briskoclient链接,不转发:", text.c_str()); return false;
        // Not echoed: a line break in it would forge log lines.
        case LinkCheck::ControlByte: WriteLinkLog("链接含有控制字符,不转发"); return false;
    }
    platform::UdpSocket sock;
    const platform::NetError e = sock.SendTo("127.0.0.1", port, text.c_str(), text.size() + 1);
    if (e != platform::NetError::Ok) {
        char line[96];
        std::snprintf(line, sizeof line, "发送数据出错，错误码:%d", static_cast<int>(e));
        WriteLinkLog(line, platform::NetErrorText(e));
        return false;
    }
    std::string line = "向客户端发送数据:" + text;
    WriteLinkLog(line.c_str());
    // The main program believes a datagram only while it can see that the
    // sending socket is this account's: the socket outlives the send a moment.
    std::this_thread::sleep_for(kSenderHold);
    return true;
}

}  // namespace linkkeeper
