#include <cstdlib>

#include "terminal/request.h"
#include "terminal/terminal_link.h"

namespace brisko {

namespace {

constexpr std::size_t kMacFrameMax = 1024;
constexpr std::size_t kPackFrameMax = 2052;
constexpr std::uint32_t kPrintMacWaitMs = 2000;

struct MacRows {
    const char* sent;
    const char* done;
    const char* wrongCode;
    const char* failed;
};

constexpr MacRows kMacRows{"机具获得MAC指令发送", "机具获得MAC指令接收完成", "机具获得MAC指令命令错误",
                           "机具获得MAC指令计算MAC失败"};
constexpr MacRows kPrintMacRows{"机具获得MAC指令（打印）发送", "机具获得MAC指令（打印）接收完成",
                                "机具获得MAC指令（打印）命令错误", "机具获得MAC指令（打印）计算MAC失败"};
constexpr MacRows kEncMacRows{"机具全加密获得MAC指令发送", "机具全加密获得MAC指令接收完成",
                              "机具全加密获得MAC指令命令错误", "机具获得MAC指令计算MAC失败"};

int getMac(TerminalLink& link, const char* code, const char* replyCode, const std::uint8_t* data, int len,
           std::uint32_t waitMs, const MacRows& rows, bool checkByte) {
    if (!link.sport) return 0;
    const std::size_t frame = static_cast<std::size_t>(len) + 6 + (checkByte ? 1 : 0);
    if (!data || len <= 0 || frame > kMacFrameMax) return 0;
    TerminalRequest<kMacFrameMax> req(code);
    (void)req.add(data, static_cast<std::size_t>(len));
    if (checkByte) {
        // Counted in the length, so the length bytes are set before the XOR.
        req.size += 1;
        req.finish();
        req.buf[req.size - 1] = XorCheckByte(req.buf, req.size - 1);
    }
    TerminalReply r;
    if (link.Exchange(req.finish(), req.length(), waitMs, rows.sent, rows.done, r) < 2) return 0;
    if (!r.codeIs(replyCode)) {
        link.Log(rows.wrongCode, "错误");
        return 0;
    }
    // A MAC needs its 8 bytes: a shorter reply leaves the last MAC as it was.
    if (!r.statusIs("00") || r.len < 16 || r.lengthField() - 6 < 8) {
        link.Log(rows.failed, "错误");
        return 0;
    }
    std::memcpy(link.MacValue, r.buf + 8, 8);
    std::memset(link.trade.MacText, 0, sizeof link.trade.MacText);
    (void)codec::BytesToHexLower(link.MacValue, 8, link.trade.MacText, sizeof link.trade.MacText - 1);
    return 1;
}

}  // namespace

int TerminalLink::TerminalGetMac(const std::uint8_t* data, int len) {
    return getMac(*this, "1009", "1010", data, len, static_cast<std::uint32_t>(trade.WaitTimeout), kMacRows, false);
}

int TerminalLink::TerminalGetMacForPrint(const std::uint8_t* data, int len) {
    return getMac(*this, "1009", "1010", data, len, kPrintMacWaitMs, kPrintMacRows, false);
}

int TerminalLink::sendgetmac_Enc(const std::uint8_t* data, int len) {
    return getMac(*this, "1119", "1120", data, len, static_cast<std::uint32_t>(trade.WaitTimeout), kEncMacRows,
                  true);
}

int TerminalLink::TerminalGetAuthNo() {
    if (!sport) return 0;
    TerminalRequest<16> req("1011");
    TerminalReply r;
    if (Exchange(req.finish(), req.length(), static_cast<std::uint32_t>(trade.WaitTimeout), "1011指令发送",
                 "1011指令接收完成", r) < 2)
        return 0;
    return r.codeIs("1012") && r.statusIs("00") ? 1 : 0;
}

int TerminalLink::TerminalCreatePackEnc(const std::uint8_t* packet, int n, int* declaredLen, std::uint8_t* out,
                                        int outCap, int* outLen) {
    if (!sport || !packet || n <= 0) return -1;
    if (static_cast<std::size_t>(n) + 8 > kPackFrameMax) return -1;
    TerminalRequest<kPackFrameMax> req("1109");
    const std::uint8_t le[2] = {static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8)};
    (void)req.add(le, 2);
    (void)req.add(packet, static_cast<std::size_t>(n));
    TerminalReply r;
    if (Exchange(req.finish(), req.length(), static_cast<std::uint32_t>(trade.WaitTimeout), "机具全加密组包指令发送",
                 "机具全加密组包指令接收完成", r) < 2)
        return 0;
    if (!r.codeIs("1110")) {
        Log("计算MAC，返回命令号错误", "错误");
        return 0;
    }
    if (r.statusIs("01")) {
        Log("机具全加密组包指令机具没有找到替换码", "错误");
        return 0;
    }
    if (r.statusIs("02")) {
        Log("机具全加密组包指令机具其他错误", "错误");
        return 0;
    }
    if (!r.statusIs("00")) {
        Log("机具全加密组包指令计算MAC失败", "错误");
        return 0;
    }
    // The packet runs to the frame's end; it must fit the caller's buffer whole.
    const int packetLen = r.len - 12;
    if (packetLen < 0 || !out || packetLen > outCap) return 0;
    char digits[5] = {};
    std::memcpy(digits, r.buf + 8, 4);
    if (declaredLen) *declaredLen = std::atoi(digits);
    std::memcpy(out, r.buf + 12, static_cast<std::size_t>(packetLen));
    if (outLen) *outLen = packetLen;
    return 1;
}

}  // namespace brisko
