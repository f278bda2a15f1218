#include <cstdio>
#include <cstdlib>

#include "hostlink/ter_params.h"
#include "terminal/request.h"
#include "terminal/terminal_link.h"

namespace brisko {

namespace {

constexpr unsigned kEvRxChar = 0x0001;
constexpr int kHighestPort = 99;
constexpr std::uint32_t kPadInitWaitMs = 1000;
constexpr std::uint32_t kDialInitWaitMs = 5000;
constexpr std::uint32_t kPadProbePauseMs = 1000;

// The type field as the terminal sends it: each byte its value less '0',
// weighted 1000, 100, 10, 1; a zero byte counts nothing.
int typeValue(const std::uint8_t* four) {
    static const int kWeight[4] = {1000, 100, 10, 1};
    int v = 0;
    for (int i = 0; i < 4; ++i)
        if (four[i]) v += (four[i] - '0') * kWeight[i];
    return v;
}

codec::WideString widen(const std::uint8_t* p, std::size_t n) {
    codec::WideString w;
    for (std::size_t i = 0; i < n; ++i) w.push_back(p[i]);
    return w;
}

void logNumber(TerminalLink& link, const char* format, int n, const char* kind) {
    char row[96];
    std::snprintf(row, sizeof row, format, n);
    link.Log(row, kind);
}

}  // namespace

void TerminalLink::CloseTerminalPort() {
    // Destroying the port stops and joins its monitor thread; no closing pause.
    sport.reset();
}

int TerminalLink::searchPorts(const char* param, int (TerminalLink::*probe)(int), const char* scanRow) {
    const std::string stored = ReadTerParam(trade.store, param);
    char number[16];
    if (!stored.empty()) {
        ComPort = std::atoi(stored.c_str());
        if ((this->*probe)(ComPort) == 1) {
            logNumber(*this, "初始化COM%d", ComPort, "信息");
            std::snprintf(number, sizeof number, "%d", ComPort);
            WriteTerParam(trade.store, param, number);
            return 1;
        }
    } else {
        WriteTerParam(trade.store, param, "0");
    }
    for (int n = 1; n <= kHighestPort && !trade.stopEvent.IsSet(); ++n) {
        if ((this->*probe)(n) != 1) continue;
        ComPort = n;
        std::snprintf(number, sizeof number, "%d", n);
        WriteTerParam(trade.store, param, number);
        logNumber(*this, scanRow, n, "信息");
        return 1;
    }
    return 0;
}

int TerminalLink::findcomport() {
    if (searchPorts("ComPort", &TerminalLink::initcomport, "寻找并使用COM%d") == 1) return 1;
    Log("没有找到COM口", "错误");
    return 0;
}

int TerminalLink::findcomport_dpos() {
    if (searchPorts("DComPort", &TerminalLink::ProbeDialComPort, "拨号POS寻找并使用COM%d") == 1) return 1;
    Log("拨号机具没有找到COM口", "错误");
    if (InitDialTerminalUsb() == 1) {
        Log("查找USB机具", "信息");
        return 1;
    }
    Log("查找USB机具", "错误");
    return 0;
}

int TerminalLink::FindQsyTerminalPort() {
    if (searchPorts("DLComPort", &TerminalLink::ProbeQsyComPort, "使用注册表晴收银机具的COM%d") == 1) return 1;
    Log("晴收银机具没有找到COM口", "错误");
    return 0;
}

int TerminalLink::openProbe(int port, int (TerminalLink::*init)(), std::uint32_t pauseMs) {
    if (!sport) sport = std::make_unique<padlink::CSerialPort>();
    if (sport->InitPort(nullptr, port, 9600, 'N', 8, 1, kEvRxChar, 512) != 1) {
        sport.reset();
        return 0;
    }
    if (sport->StartMonitoring() == 0) return 0;
    if (pauseMs && !Pause(pauseMs)) {
        CloseTerminalPort();
        return 0;
    }
    if ((this->*init)() == 1) return 1;
    CloseTerminalPort();
    return 0;
}

int TerminalLink::initcomport(int port) {
    return openProbe(port, &TerminalLink::sendinitterminal, kPadProbePauseMs);
}

int TerminalLink::ProbeDialComPort(int port) {
    return openProbe(port, &TerminalLink::sendinitterminal_com_dpos, 0);
}

int TerminalLink::ProbeQsyComPort(int port) {
    return openProbe(port, &TerminalLink::InitQsyTerminal, 0);
}

void TerminalLink::takeIdentity(const std::uint8_t* termNo, const std::uint8_t* version, const std::uint8_t* type) {
    std::memcpy(TerminalNoText, termNo, 8);
    TerminalNoText[8] = '\0';
    trade.TerminalNo = widen(termNo, 8);
    TerminalSoftwareVersion = widen(version, 4);
    TerminalHardwareVersion = widen(type, 4);
    postype = typeValue(type);
    if (postype == 4) postype = 5;
}

int TerminalLink::sendinitterminal() {
    if (!sport) return 0;
    TerminalRequest<16> req("1001");
    (void)req.add("00300");
    TerminalReply r;
    if (Exchange(req.finish(), req.length(), kPadInitWaitMs, "机具初始化指令发送", "机具初始化指令接收完成", r) < 2)
        return 0;
    if (r.codeIs("1002")) {
        if (!r.statusIs("00")) return 0;
        if (r.len < 24) {
            Log("机具初始化指令返回的数据长度错误", "错误");
            return 0;
        }
        takeIdentity(r.buf + 8, r.buf + 16, r.buf + 20);
        DialLink = 0;
        return 1;
    }
    if (!r.codeIs("1304")) return 0;
    if (r.len < 10 || std::memcmp(r.buf + 8, "00", 2) != 0) return 0;
    if (r.len < 26) {
        Log("机具初始化指令返回的数据长度错误", "错误");
        return 0;
    }
    takeIdentity(r.buf + 10, r.buf + 18, r.buf + 22);
    DialLink = 0;
    // Three length-prefixed blocks; one that does not lie wholly within the
    // frame ends the walk, and the flags come from what was taken.
    std::memset(TerminalFeatureBlock, 0, sizeof TerminalFeatureBlock);
    std::memset(AppFeatureCode, 0, sizeof AppFeatureCode);
    TerminalFeatureBlockLen = 0;
    AppFeatureCodeLen = 0;
    int at = 26;
    for (int block = 0; block < 3; ++block) {
        if (at >= r.len) break;
        std::uint8_t slot[4] = {r.buf[at], 0, 0, 0};
        const int n = Int32FromLeBytes(slot);
        if (at + 1 + n > r.len) break;
        if (block == 1) {
            std::memcpy(TerminalFeatureBlock, r.buf + at + 1, static_cast<std::size_t>(n));
            TerminalFeatureBlockLen = n;
        } else if (block == 2) {
            std::memcpy(AppFeatureCode, r.buf + at + 1, static_cast<std::size_t>(n));
            AppFeatureCodeLen = n;
        }
        at += 1 + n;
    }
    WriteTerParam(trade.store, "BiFte_2_2", (TerminalFeatureBlock[1] & 0x02) ? "Z1" : "Z0");
    WriteTerParam(trade.store, "ApFte_2_8", (AppFeatureCode[1] & 0x80) ? "Z1" : "Z0");
    return 1;
}

int TerminalLink::takeDialIdentity(const std::uint8_t* reply, int at, int link) {
    dial.Store(0, reply + at, 15);
    dial.Store(1, reply + at + 15, 8);
    dial.Store(2, reply + at + 23, 4);
    dial.Store(3, reply + at + 27, 6);
    dial.Store(6, reply + at + 37, 4);
    postype = typeValue(reinterpret_cast<const std::uint8_t*>(dial.slot(6)));
    DialLink = link;
    return 1;
}

int TerminalLink::sendinitterminal_com_dpos() {
    if (!sport) return 0;
    TerminalRequest<32> req("1201");
    (void)req.add("0030");
    (void)req.add("1111100000000000");
    req.size += 1;  // the check byte, counted in the length
    req.finish();
    req.buf[26] = XorCheckByte(req.buf, 26);
    TerminalReply r;
    if (Exchange(req.buf, req.length(), kDialInitWaitMs, "拨号机具初始化（com）指令发送",
                 "拨号机具初始化（com）指令接收完成", r) < 2)
        return 0;
    if (!r.codeIs("1202") && !r.codeIs("1302")) return -1;
    const bool long1302 = r.codeIs("1302");
    if (!long1302 && r.statusIs("98")) {
        Log("拨号机具初始化（com）指令数据被篡改", "错误");
        return -1;
    }
    const int need = long1302 ? 51 : 49;
    if (r.len < need) {
        Log("拨号机具初始化（com）指令返回的数据长度错误", "错误");
        return 0;
    }
    if (long1302) {
        if (std::memcmp(r.buf + 8, "00", 2) != 0 || std::memcmp(r.buf + 43, "0000", 4) != 0) return -1;
        return takeDialIdentity(r.buf, 10, 0);
    }
    if (!r.statusIs("00") || std::memcmp(r.buf + 41, "0000", 4) != 0) return -1;
    return takeDialIdentity(r.buf, 8, 0);
}

int TerminalLink::InitQsyTerminal() {
    if (!sport) return 0;
    TerminalRequest<16> req("1201");
    req.size += 1;
    req.finish();
    req.buf[6] = XorCheckByte(req.buf, 6);
    TerminalReply r;
    if (Exchange(req.buf, req.length(), kDialInitWaitMs, "拨号机具初始化（晴收银）指令发送",
                 "拨号机具初始化（晴收银）指令接收完成", r) < 2)
        return 0;
    if (r.codeIs("1202")) return 1;
    Log("拨号机具初始化（晴收银）指令命令错误", "信息");
    return -1;
}

}  // namespace brisko
