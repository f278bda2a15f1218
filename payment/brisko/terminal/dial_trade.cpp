#include <algorithm>
#include <cstdio>
#include <string>

#include "hostlink/resp_code.h"
#include "terminal/request.h"
#include "terminal/terminal_link.h"
#include "terminal/usb_link.h"

namespace brisko {

namespace {

constexpr std::uint32_t kDialTradeWaitMs = 300000;  // five minutes: the terminal dials the bank
constexpr int kReplyWithRecord = 161;

enum class Kind { Sale, Void, Balance, Reprint };

const char* kindDigits(Kind k) {
    switch (k) {
        case Kind::Sale: return "01";
        case Kind::Balance: return "02";
        case Kind::Reprint: return "03";
        case Kind::Void: return "04";
    }
    return "00";
}

struct StatusRow {
    const char* status;
    const char* shown;
    const char* suffix;
    const char* kind;
    DialEnd end;
};

constexpr StatusRow kStatuses[] = {
    {"01", "T42 银联连接超时", "银联连接超时", "错误", DialEnd::NoBankLine},
    {"02", "T28 银联没有返回", "银联没有返回", "错误", DialEnd::NoAnswer},
    {"04", "T06 用户取消刷卡", "用户取消刷卡", "信息", DialEnd::Cancelled},
    {"05", "T09 用户取消输入密码", "用户取消输入密码", "信息", DialEnd::Cancelled},
    {"06", "T40 撤销没有找到原订单号或订单号不可用", "撤销没有找到原订单号或订单号不可用", "错误",
     DialEnd::TerminalRefused},
    {"07", "T41 重打印没有找到原订单号或订单号不可用", "重打印没有找到原订单号或订单号不可用", "错误",
     DialEnd::TerminalRefused},
    {"98", "T15 数据校验错", "数据校验错", "错误", DialEnd::TerminalRefused},
};

// A status the terminal does not document may come from a trade that reached the bank.
DialEnd statusEnd(const StatusRow* s) {
    return s ? s->end : DialEnd::Unreadable;
}

const StatusRow* statusRow(const std::uint8_t* reply) {
    for (const StatusRow& r : kStatuses)
        if (std::memcmp(reply + 6, r.status, 2) == 0) return &r;
    return nullptr;
}

// Right-aligned in 20 characters behind "0"s; a longer text gives its first 20.
std::string orderField(const std::string& no) {
    if (no.size() >= 20) return no.substr(0, 20);
    return std::string(20 - no.size(), '0') + no;
}

std::string textAfterColon(const std::string& name) {
    const std::size_t ascii = name.find(':');
    const std::size_t wide = name.find("\xA3\xBA");  // the full-width colon in GBK
    const std::size_t at = std::min(ascii, wide);
    if (at == std::string::npos) return name;
    return name.substr(at + (at == ascii ? 1 : 2));
}

// The reply's fields into the record, each bounded by its slot.
void fillRecord(DialTradeRecord& rec, const std::uint8_t* r) {
    static const struct { int slot, at, n; } kFields[] = {
        {7, 8, 10},  {8, 18, 2},  {9, 20, 20},  {10, 40, 20},  {11, 60, 12},  {3, 72, 6},   {4, 78, 6},  {12, 84, 6},
        {13, 90, 6}, {14, 96, 6}, {15, 102, 4}, {0, 106, 15}, {1, 121, 8},   {16, 129, 12}, {17, 141, 20}};
    for (const auto& f : kFields) rec.Store(f.slot, r + f.at, static_cast<std::size_t>(f.n));
}

bool hostApproved(const std::uint8_t* r) {
    return std::memcmp(r + 18, "00", 2) == 0;
}

}  // namespace

static void buildComFrame(TerminalLink& link, Kind kind, TerminalRequest<128>& req, const std::string& account) {
    (void)req.add(kindDigits(kind));
    const bool trade = kind == Kind::Sale || kind == Kind::Void;
    (void)req.add(kind == Kind::Balance ? std::string(20, '0').c_str() : orderField(link.OrderNo).c_str());
    char amount[13] = {};
    codec::Int64ToDigits(link.trade.Amount, amount, 12);
    (void)req.add(trade ? amount : std::string(12, '0').c_str());
    (void)req.add(trade ? orderField(link.v_OrderNo).c_str() : std::string(20, '0').c_str());
    if (trade) {
        char name[36] = {};
        const std::string n = textAfterColon(link.DialMerchantName);
        std::memcpy(name, n.data(), std::min<std::size_t>(36, n.size()));
        (void)req.add(name, 36);
        (void)req.add(account.data(), 15);
        const char zeros[5] = {};
        (void)req.add(zeros, 5);
        (void)req.add(link.DialTradePermit, 8);
    } else {
        (void)req.add(std::string(64, '0').c_str());
    }
    req.size += 1;
    req.finish();
    req.buf[124] = XorCheckByte(req.buf, 124);
}

static void buildUsbFrame(TerminalLink& link, Kind kind, std::uint8_t* out) {
    TerminalRequest<64> req("1203");
    (void)req.add(kindDigits(kind));
    char amount[13] = {};
    codec::Int64ToDigits(link.trade.Amount, amount, 12);
    if (kind == Kind::Balance) {
        (void)req.add(std::string(52, '0').c_str());
    } else {
        (void)req.add(orderField(link.OrderNo).c_str());
        (void)req.add(kind == Kind::Reprint ? std::string(12, '0').c_str() : amount);
        if (kind == Kind::Reprint) {
            req.size += 20;  // zero bytes
        } else {
            (void)req.add(orderField(link.v_OrderNo).c_str());
        }
    }
    req.finish();
    // The length fields the terminal expects, which are not the frame's size.
    req.buf[0] = kind == Kind::Balance ? 0x26 : kind == Kind::Reprint ? 0x3B : 0x3A;
    req.buf[1] = 0;
    std::memcpy(out, req.buf, 60);
}

// Sale and void over COM.
static int comTrade(TerminalLink& link, Kind kind) {
    const bool sale = kind == Kind::Sale;
    const std::string prefix = "拨号机具交易com口指令";
    const auto log = [&](const char* suffix, const char* k) {
        if (sale) link.Log((prefix + suffix).c_str(), k);
    };
    const std::uint32_t failPause = sale ? 1000 : 2000;
    link.dialEnd = DialEnd::NotSent;
    if (!link.sport) return -4;
    char account[64] = {};
    if (codec::CStringToGbk(&link.trade.Account, account, sizeof account - 1) != 15) {
        if (sale) link.Log("拨号机具交易com口类型商户号长度异常", "错误");
        link.ShowStatus("T12 商户号长度异常");
        return -4;
    }
    TerminalRequest<128> req("1203");
    buildComFrame(link, kind, req, account);
    if (sale) link.ShowStatus("机具数据发送中");
    log("发送", "信息");
    (void)link.sport->WriteToPort(req.buf, req.length());
    if (sale) link.ShowStatus("机具数据接收中");
    TerminalReply r;
    if (link.Pause(300)) (void)link.AwaitReply(kDialTradeWaitMs, r);
    log("接收完成", "信息");
    // From here the trade may have reached the bank.
    link.dialEnd = DialEnd::NoAnswer;
    if (r.len < 2) return -1;
    link.dialEnd = DialEnd::Unreadable;
    if (r.len < 8) {
        log("返回的数据长度错误", "错误");
        return -1;
    }
    if (r.codeIs("0000") || !r.codeIs("1204")) {
        const bool late = r.codeIs("0000");
        if (late) link.dialEnd = DialEnd::NoAnswer;
        link.ShowStatus(late ? "T46 机具返回超时" : "T15 返回协议号不正确");
        log(late ? "机具返回超时" : "返回协议号不正确", "错误");
        (void)link.Pause(failPause);
        return -1;
    }
    if (r.statusIs("00") || r.statusIs("99")) {
        if (r.len < kReplyWithRecord) {
            log("返回的数据长度错误", "错误");
            return -1;
        }
        link.dialEnd = DialEnd::HostRefused;
        if (r.statusIs("00")) {
            if (!hostApproved(r.buf)) return -1;
            fillRecord(link.dial, r.buf);
            link.dialEnd = DialEnd::Approved;
            return 0;
        }
        fillRecord(link.dial, r.buf);
        codec::WideString longText, shortText;
        (void)getactionbyrespcode(codec::HexTextToInt(reinterpret_cast<const char*>(r.buf + 18), 2), longText,
                                  shortText);
        char text[128] = {}, shown[160];
        (void)codec::WideToGbk(shortText.c_str(), text, sizeof text - 1);
        std::snprintf(shown, sizeof shown, "银联返回：%s", text);
        link.ShowStatus(shown);
        return -2;
    }
    const StatusRow* s = statusRow(r.buf);
    link.dialEnd = statusEnd(s);
    if (s) {
        link.ShowStatus(s->shown);
        log(s->suffix, s->kind);
    }
    (void)link.Pause(failPause);
    return -1;
}

// Sale and void over USB.
static int usbTrade(TerminalLink& link, Kind kind) {
    const bool sale = kind == Kind::Sale;
    const std::string prefix = "拨号机具交易命令";
    const auto log = [&](const char* suffix, const char* k) {
        if (sale) link.Log((prefix + suffix).c_str(), k);
    };
    link.dialEnd = DialEnd::NotSent;
    CUsbLink usb(link.usbLibraryFolder);
    if (usb.loadState != 0) {
        log("指令", "错误");
        return -1;
    }
    log("指令打开usb口", "信息");
    usb.Open();
    if (usb.handle == 0) {
        if (sale) (void)link.Pause(3000);
        log("指令打开usb口失败", "错误");
        return -1;
    }
    buildUsbFrame(link, kind, usb.send);
    usb.sendLength = 60;
    usb.Exchange(&link.trade.stopEvent);
    const std::uint8_t* r = usb.reply;
    const bool late = std::memcmp(r + 2, "0000", 4) == 0;
    // The library does not say whether the frame left: from here the trade may have reached the bank.
    link.dialEnd = late ? DialEnd::NoAnswer : DialEnd::Unreadable;
    if (late || std::memcmp(r + 2, "1204", 4) != 0) {
        link.ShowStatus(late ? (sale ? "T46 机具返回超时" : "T46机具返回超时") : "T15 返回协议号不正确");
        log(late ? "指令超时" : "回协议号不正确", "错误");
        (void)link.Pause(2000);
        return -1;
    }
    if (std::memcmp(r + 6, "00", 2) == 0) {
        link.dialEnd = DialEnd::HostRefused;
        if (!hostApproved(r)) return -1;
        fillRecord(link.dial, r);
        link.dialEnd = DialEnd::Approved;
        return 0;
    }
    if (std::memcmp(r + 6, "99", 2) == 0) {
        link.dialEnd = DialEnd::HostRefused;
        link.ShowStatus("T47 银联返回错误");
        log("银联返回错误", "错误");
        fillRecord(link.dial, r);
        return -2;
    }
    const StatusRow* s = statusRow(r);
    link.dialEnd = statusEnd(s);
    if (s) {
        link.ShowStatus(s->shown);
        log(s->suffix, s->kind);
    }
    (void)link.Pause(2000);
    return -1;
}

// Balance and reprint: the terminal shows or prints; both end the trade.
static int dialQuery(TerminalLink& link, Kind kind, bool overUsb) {
    const bool reprint = kind == Kind::Reprint;
    link.ShowStatus(reprint ? "正在执行交易重打印" : "余额查询，请按机具提示操作");
    const auto end = [&](std::uint32_t pauseMs, int result) {
        link.trade.m_exit = 1;
        if (pauseMs) (void)link.Pause(pauseMs);
        return result;
    };
    TerminalReply com;
    std::unique_ptr<CUsbLink> usb;
    const std::uint8_t* r = nullptr;
    if (overUsb) {
        link.DialTerminalBeep(2);
        usb = std::make_unique<CUsbLink>(link.usbLibraryFolder);
        if (usb->loadState != 0) return end(3000, -1);
        usb->Open();
        if (usb->handle == 0) {
            (void)link.Pause(3000);
            return end(3000, -1);
        }
        buildUsbFrame(link, kind, usb->send);
        usb->sendLength = 60;
        usb->Exchange(&link.trade.stopEvent);
        r = usb->reply;
    } else {
        if (!link.sport) return -1;
        TerminalRequest<128> req("1203");
        buildComFrame(link, kind, req, std::string());
        (void)link.sport->WriteToPort(req.buf, req.length());
        if (link.Pause(300)) (void)link.AwaitReply(kDialTradeWaitMs, com);
        if (com.len < 20) return -1;
        r = com.buf;
    }
    if (std::memcmp(r + 2, "1204", 4) != 0) return end(3000, -1);
    if (std::memcmp(r + 6, "00", 2) == 0) {
        if (!reprint) {
            if (hostApproved(r)) return end(0, 0);
            link.ShowStatus("T15 其他错误");
            (void)link.Pause(2000);
            return end(0, -1);
        }
        // Over COM an approved reprint counts as a successful trade; over USB
        // the terminal answers two blanks instead.
        const bool done = overUsb ? std::memcmp(r + 18, "  ", 2) == 0 : hostApproved(r);
        if (done && !overUsb) link.TradeSucceeded = 1;
        return end(0, done ? 0 : -1);
    }
    if (std::memcmp(r + 6, "99", 2) == 0)
        link.ShowStatus("T47 银联返回错误");
    else if (const StatusRow* s = statusRow(r))
        link.ShowStatus(s->shown);
    return end(3000, -1);
}

int TerminalLink::sendtranscmd_com_dpos() {
    return comTrade(*this, Kind::Sale);
}
int TerminalLink::DialVoidTradeCom() {
    return comTrade(*this, Kind::Void);
}
int TerminalLink::sendtranscmd_dpos() {
    return usbTrade(*this, Kind::Sale);
}
int TerminalLink::DialVoidTradeUsb() {
    return usbTrade(*this, Kind::Void);
}
int TerminalLink::DialBalanceQueryCom() {
    return dialQuery(*this, Kind::Balance, false);
}
int TerminalLink::DialBalanceQueryUsb() {
    return dialQuery(*this, Kind::Balance, true);
}
int TerminalLink::DialReprintCom() {
    return dialQuery(*this, Kind::Reprint, false);
}
int TerminalLink::DialReprintUsb() {
    return dialQuery(*this, Kind::Reprint, true);
}

}  // namespace brisko
