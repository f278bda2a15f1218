#include <algorithm>
#include <cstdio>

#include "terminal/request.h"
#include "terminal/terminal_link.h"
#include "terminal/usb_link.h"

namespace brisko {

namespace {

constexpr unsigned kEvRxChar = 0x0001;
constexpr int kDisplayAmountMax = 27;  // the 32-byte command buffer less ESC Q A, CR and a spare
constexpr std::uint32_t kBeepWaitMs = 1000;
constexpr std::uint32_t kTipHoldMs = 5000;

// Display time as two digits (t modulo 100) and the four 16-byte lines: a
// missing line is blanks, a given one its first 16 bytes then zero bytes.
template <std::size_t N>
void addScreen(TerminalRequest<N>& req, int seconds, const char* const lines[4]) {
    const int t = ((seconds % 100) + 100) % 100;
    const char digits[2] = {static_cast<char>('0' + t / 10), static_cast<char>('0' + t % 10)};
    (void)req.add(digits, 2);
    for (int i = 0; i < 4; ++i) {
        char line[16];
        if (!lines[i]) {
            std::memset(line, ' ', sizeof line);
        } else {
            std::memset(line, 0, sizeof line);
            std::memcpy(line, lines[i], std::min<std::size_t>(16, std::strlen(lines[i])));
        }
        (void)req.add(line, sizeof line);
    }
}

// Adds the XOR check byte, counted in the length.
template <std::size_t N>
void addCheckByte(TerminalRequest<N>& req) {
    req.size += 1;
    req.finish();
    req.buf[req.size - 1] = XorCheckByte(req.buf, req.size - 1);
}

}  // namespace

int TerminalLink::InitCustomerDisplay(int port) {
    // A fresh link each time: the old one's monitor is stopped and joined first.
    CustDisplayPort = std::make_unique<padlink::CSerialPort>();
    if (CustDisplayPort->InitPort(nullptr, port, 2400, 'N', 8, 1, kEvRxChar, 512) != 1) {
        CustDisplayPort.reset();
        return -1;
    }
    (void)CustDisplayPort->StartMonitoring();
    return 0;
}

void TerminalLink::SetCustomerDisplayAmount(int lamp, const char* amount) {
    if (!CustDisplayPort) return;
    std::uint8_t cmd[32] = {0x1B, 's', static_cast<std::uint8_t>('0' + lamp)};
    (void)CustDisplayPort->WriteToPort(cmd, 3);
    (void)Pause(100);
    std::memset(cmd, 0, sizeof cmd);
    cmd[0] = 0x1B;
    cmd[1] = 'Q';
    cmd[2] = 'A';
    const std::size_t n = amount ? std::min<std::size_t>(kDisplayAmountMax, std::strlen(amount)) : 0;
    if (n) std::memcpy(cmd + 3, amount, n);
    cmd[3 + n] = 0x0D;
    (void)CustDisplayPort->WriteToPort(cmd, static_cast<int>(4 + n));
    (void)Pause(100);
}

int TerminalLink::TerminalShowText(int seconds, const char* l1, const char* l2, const char* l3, const char* l4) {
    if (!sport) return 0;
    const char* const lines[4] = {l1, l2, l3, l4};
    TerminalRequest<80> req("1013");
    addScreen(req, seconds, lines);
    TerminalReply r;
    if (Exchange(req.finish(), req.length(), static_cast<std::uint32_t>(trade.WaitTimeout), "机具显示信息指令发送",
                 "机具显示信息指令接收完成", r) < 2 ||
        !r.codeIs("1014"))
        return 0;
    if (r.statusIs("00")) return 1;
    Log("机具显示信息指令设置提示信息失败", "错误");
    return 0;
}

int TerminalLink::DialShowTextCom(int seconds, const char* l1, const char* l2, const char* l3, const char* l4) {
    if (!sport) return 0;
    const char* const lines[4] = {l1, l2, l3, l4};
    TerminalRequest<80> req("1013");
    addScreen(req, seconds, lines);
    addCheckByte(req);
    TerminalReply r;
    if (Exchange(req.buf, req.length(), static_cast<std::uint32_t>(trade.WaitTimeout), "拨号机具显示信息指令发送",
                 "拨号机具显示信息指令接收完成", r) < 2)
        return -1;
    if (!r.codeIs("1014")) {
        Log("拨号机具显示信息指令命令错误", "错误");
        return -1;
    }
    if (r.statusIs("98")) {
        Log("拨号机具显示信息指令数据被篡改", "错误");
        return -1;
    }
    if (!r.statusIs("00")) return -1;
    Log("拨号机具显示信息指令成功", "信息");
    return 1;
}

int TerminalLink::DialShowTextUsb(int seconds, const char* l1, const char* l2, const char* l3, const char* l4) {
    CUsbLink usb(usbLibraryFolder);
    if (usb.loadState != 0) return -1;
    usb.Open();
    if (usb.handle == 0) {
        (void)Pause(3000);
        return -1;
    }
    const char* const lines[4] = {l1, l2, l3, l4};
    TerminalRequest<80> req("1013");
    addScreen(req, seconds, lines);
    req.finish();
    req.buf[0] = 72;  // the USB form's length field; the 72 bytes go out as they are
    std::memcpy(usb.send, req.buf, 72);
    usb.sendLength = 72;
    Log("拨号机具显示信息指令（USB）发送", "信息");
    usb.Exchange(&trade.stopEvent);
    return 1;
}

int TerminalLink::sendtip_Enc(int seconds, int value, const char* t1, const char* t2, const char* t3, const char* t4,
                              int* response) {
    const char* const texts[4] = {t1, t2, t3, t4};
    if (!sport || (!t1 && !t2 && !t3 && !t4)) return 0;
    // The front end's reply body, enciphered as it arrived.
    const std::uint8_t* reply = trade.ReplyBody;
    const int replyLen = std::clamp(trade.ReplyLength - 65, 0, static_cast<int>(sizeof trade.ReplyBody));
    std::size_t textBytes = 0;
    for (const char* t : texts) textBytes += t ? std::strlen(t) : 0;
    // The frame must stay inside its 1024 bytes; each text's length is one byte.
    for (const char* t : texts)
        if (t && std::strlen(t) > 255) return 0;
    if (static_cast<std::size_t>(replyLen) + textBytes + 17 > 1024) return 0;
    TerminalRequest<1024> req("1115");
    const int t = ((seconds % 100) + 100) % 100;
    const char digits[2] = {static_cast<char>('0' + t / 10), static_cast<char>('0' + t % 10)};
    (void)req.add(digits, 2);
    const std::uint8_t v[4] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
                               static_cast<std::uint8_t>(replyLen & 0xFF),
                               static_cast<std::uint8_t>((replyLen >> 8) & 0xFF)};
    (void)req.add(v, 4);
    (void)req.add(reply, static_cast<std::size_t>(replyLen));
    const std::uint8_t total = static_cast<std::uint8_t>(textBytes + 4);
    (void)req.add(&total, 1);
    for (const char* text : texts) {
        const std::uint8_t n = static_cast<std::uint8_t>(text ? std::strlen(text) : 0);
        (void)req.add(&n, 1);
        if (n) (void)req.add(text, n);
    }
    TerminalReply r;
    if (Exchange(req.finish(), req.length(), static_cast<std::uint32_t>(trade.WaitTimeout), "加密显示指令发送",
                 "加密显示指令接收完成", r) < 2)
        return 0;
    (void)Pause(kTipHoldMs);  // the terminal's screen stays up; ends at once on the trade's stop
    if (!r.codeIs("1116")) return 0;
    if (r.statusIs("00")) return 1;
    if (r.statusIs("01")) {
        Log("加密显示指令替换命令出错", "错误");
        return -4;
    }
    if (r.statusIs("06")) {
        Log("加密显示指令Mac校验错", "错误");
        return -6;
    }
    if (r.statusIs("99")) {
        Log("加密显示指令交易返回错误99", "错误");
        char code[4] = {};
        if (r.len >= 11) std::memcpy(code, r.buf + 8, 3);
        if (response) *response = codec::HexTextToInt(code, 3);
        return 99;
    }
    Log("加密显示指令设置提示信息失败", "错误");
    return 0;
}

void TerminalLink::TerminalBeep(int code) {
    if (!sport) return;
    TerminalRequest<16> req("1017");
    const std::uint8_t c = static_cast<std::uint8_t>(code);
    (void)req.add(&c, 1);
    TerminalReply r;
    (void)Exchange(req.finish(), req.length(), kBeepWaitMs, "机具鸣叫指令发送", nullptr, r);
}

void TerminalLink::DialTerminalBeep(int code) {
    CUsbLink usb(usbLibraryFolder);
    if (usb.loadState != 0) return;
    usb.Open();
    if (usb.handle == 0) return;
    TerminalRequest<16> req("1017");
    const std::uint8_t c = static_cast<std::uint8_t>(code);
    (void)req.add(&c, 1);
    std::memcpy(usb.send, req.finish(), 7);
    usb.sendLength = 7;
    Log("拨号机具鸣叫指令发送", "信息");
    usb.Exchange(&trade.stopEvent);
    (void)Pause(1000);
}

static void dialBeep(TerminalLink& link, int code, const char* row, std::uint32_t pauseMs) {
    if (!link.sport) return;
    TerminalRequest<16> req("1017");
    const std::uint8_t c = static_cast<std::uint8_t>(code);
    (void)req.add(&c, 1);
    addCheckByte(req);
    link.Log(row, "信息");
    (void)link.sport->WriteToPort(req.buf, req.length());
    (void)link.Pause(pauseMs);
}

void TerminalLink::DialBeepCom(int code) {
    dialBeep(*this, code, "拨号机具鸣叫指令（com）发送", 1000);
}

void TerminalLink::DialBeepCom2(int code) {
    dialBeep(*this, code, "拨号机具鸣叫指令2（com）发送", 300);
}

void TerminalLink::TerminalIdleScreen() {
    if (!sport) return;
    TerminalRequest<16> req("1018");
    Log("机具返回待机界面指令发送", "信息");
    (void)sport->WriteToPort(req.finish(), req.length());
    (void)Pause(300);
}

}  // namespace brisko
