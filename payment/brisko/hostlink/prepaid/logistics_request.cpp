#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "../bankcard/card_parts.h"
#include "hostlink/host_link.h"
#include "hostlink/ter_params.h"
#include "hostlink/trace_mac.h"
#include "prepaidlink/prepaid_messages.h"

namespace brisko {
namespace {

constexpr std::uint8_t kTpduHeader[11] = {0x60, 0x00, 0x77, 0x00, 0x00, 0x60, 0x22, 0x00, 0x00, 0x00, 0x00};
constexpr int kWorkBuffer = 2048;

bool digits(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

// The characters behind a block's length digits; nothing when the length is
// no number or outside 1..max.
std::string trackOf(const char* block, std::size_t cap, int lengthDigits, int max) {
    if (!digits(block, lengthDigits)) return {};
    const int n = std::atoi(std::string(block, std::size_t(lengthDigits)).c_str());
    if (n < 1 || n > max) return {};
    return std::string(block + lengthDigits, std::min<std::size_t>(n, strnlen(block + lengthDigits, cap - lengthDigits)));
}

struct Wiped {
    std::string s;
    ~Wiped() { WipeSecret(s.data(), s.size()); }
};

}  // namespace

// The member card's block of field 62.
std::string PrepaidMessages::memberBlock() const {
    std::string b(63, '\0');
    const std::string account = card::Gbk(trade.Account), term = card::Gbk(trade.TerminalNo);
    b.replace(0, std::min<std::size_t>(account.size(), 15), account.substr(0, 15));
    b.replace(15, std::min<std::size_t>(term.size(), 8), term.substr(0, 8));
    b.replace(23, 2, "02");
    b.replace(38, 2, "01");
    b.replace(40, 3, trade.PosMode == 2 || trade.PosMode == 3 ? "011" : "021");
    const Wiped t1{trackOf(link.Track1Data, sizeof link.Track1Data, 2, 79)};
    const Wiped t2{trackOf(trade.Track2Data, sizeof trade.Track2Data, 2, 37)};
    const Wiped t3{trackOf(trade.Track3Data, sizeof trade.Track3Data, 3, 104)};
    const std::string no = t2.s.substr(0, std::min<std::size_t>(t2.s.find('='), 20));
    b.replace(43, no.size(), no);
    for (const std::string* t : {&t1.s, &t2.s, &t3.s}) {
        b += static_cast<char>(t->size());
        b += *t;
    }
    for (int i = 0; i < 4; ++i) b += "00000000000000";
    return b;
}

bool PrepaidMessages::reconnect(const std::string& host, std::uint16_t port) {
    if (!trade.tcp) trade.tcp = std::make_unique<CHostSocket>();
    trade.tcp->Close();
    return !host.empty() && trade.tcp->doconnect(host.c_str(), port);
}

int PrepaidMessages::SignInLogisticsAndCard(int signInDay) {
    if (!ReadTerParam(trade.store, "Integrate_sign").substr(0, 24).empty()) return 1;
    if (reconnect(ReadTerParam(trade.store, kSignOnHostParam), SignOnKeyPort) && SignInNoKeyLoad() == 1) {
        WriteTerParam(trade.store, "Integrate_sign", "1");
        WriteTerParam(trade.store, "SignInSymbol", "0");
        WriteTerParam(trade.store, "SignInDate", std::to_string(signInDay).c_str());
    }
    if (!ReconnectHost.empty()) reconnect(ReconnectHost, ReconnectPort);
    return 1;
}

int PrepaidMessages::Logistics_sign() { return LogisticsBankSignOn() == 1 ? 1 : -1; }

int PrepaidMessages::LogisticsBankSignOn() {
    const std::string host = ReadTerParam(trade.store, kSignOnHostParam);
    if (host.empty()) LogToStore(trade.store, "物流签到主机地址未设置", "错误");
    if (!reconnect(host, SignOnBankPort) || link.sigin() != 1) return -1;
    if (!ReconnectHost.empty()) reconnect(ReconnectHost, ReconnectPort);
    return 1;
}

int PrepaidMessages::LogisticsRechargeRequest(int logisticsMode) {
    if (!isomsg) isomsg = std::make_unique<IsoTableMessage>();
    IsoTableMessage& m = *isomsg;
    std::memset(&m, 0, sizeof m);
    isonew.ClearFields(m);
    std::memcpy(m.msgType, "0200", 5);
    const bool bank = logisticsMode == 1;
    auto set = [&](int n, const std::string& v) { return isonew.SetField(m, n, v.data(), int(v.size())) == 0; };
    bool ok = true;
    if (bank) {
        const Wiped t2{trackOf(link.UnionPayTrack2, sizeof link.UnionPayTrack2, 2, 99)};
        std::string no = t2.s.substr(0, t2.s.find('='));
        if (no.size() > 10) std::fill(no.begin() + 6, no.end() - 4, '*');
        CardNumberText = no;
        ok &= set(2, no);
    } else {
        ok &= set(2, std::string(19, '0'));
    }
    char amount[16], trace[8] = {};
    std::snprintf(amount, sizeof amount, "%012lld", static_cast<long long>(trade.Amount));
    NextTraceNumber(trade, trace);
    ok &= set(3, bank ? "700000" : "710000") && set(4, amount) && set(11, trace) && set(22, bank ? "021" : "000") &&
          set(25, "00") && set(26, "06");
    if (bank) {
        const std::size_t n2 = strnlen(link.UnionPayTrack2, sizeof link.UnionPayTrack2);
        const std::size_t n3 = strnlen(link.UnionPayTrack3, sizeof link.UnionPayTrack3);
        if (n2 > 2) ok &= isonew.SetField(m, 35, link.UnionPayTrack2 + 2, int(n2 - 2)) == 0;
        if (n3 > 3) ok &= isonew.SetField(m, 36, link.UnionPayTrack3 + 3, int(n3 - 3)) == 0;
    }
    ok &= set(41, card::Gbk(trade.TerminalNo.substr(0, 8))) && set(42, card::Gbk(trade.Account.substr(0, 15))) &&
          set(46, "111") && set(49, "156");
    if (bank) ok &= isonew.SetField(m, 52, reinterpret_cast<const char*>(link.UnionPayPinBlock), 8) == 0;
    ok &= set(53, "2600000000000000");
    ok &= set(60, std::string(bank ? "67" : "66") + std::string(trade.BatchNo, strnlen(trade.BatchNo, 6)) + "00050");
    {
        const Wiped block{memberBlock()};
        ok &= set(62, block.s);
    }
    const std::string batch = ReadTerParam(trade.store, "Batch").substr(0, 6);
    std::memset(trade.BatchNo, 0, sizeof trade.BatchNo);
    std::memcpy(trade.BatchNo, batch.data(), batch.size());
    ok &= isonew.SetField(m, 63, reinterpret_cast<const char*>(link.PinBlock), 8) == 0 && set(64, "00000000");
    std::uint8_t frame[2 + sizeof kTpduHeader + kWorkBuffer] = {};
    std::uint8_t* packed = frame + 2 + sizeof kTpduHeader;
    int n = ok ? isonew.Pack(packed, kWorkBuffer, m) : -1;
    // The terminal MACs the message less its last 8 bytes; without its MAC nothing goes.
    std::memset(trade.MacText, 0, sizeof trade.MacText);
    if (n > 8 && (!trade.macCommand || trade.macCommand(link.EncryptMode, packed, n - 8) != 1 ||
                  strnlen(trade.MacText, sizeof trade.MacText) < 8))
        n = -1;
    if (n > 8) {
        char mac[9] = {};
        for (int i = 0; i < 8; ++i)
            mac[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(trade.MacText[i])));
        n = set(64, mac) ? isonew.PackNewMac(packed, kWorkBuffer, n, m) : -1;
    }
    std::memset(&m, 0, sizeof m);  // tracks and PIN blocks
    if (n <= 0 || !trade.tcp) {
        WipeSecret(frame, sizeof frame);
        return -1;
    }
    const int len = n + int(sizeof kTpduHeader);
    frame[0] = static_cast<std::uint8_t>(len >> 8);
    frame[1] = static_cast<std::uint8_t>(len & 0xFF);
    std::memcpy(frame + 2, kTpduHeader, sizeof kTpduHeader);
    trade.WaitTimeout = LogisticsWaitMs;
    bool replied = false;
    for (int attempt = 1; attempt <= 3 && !replied && !trade.m_exit; ++attempt) {
        // The same frame and trace each time: the host's duplicate check tells a resend.
        std::memset(trade.IsoReply, 0, sizeof trade.IsoReply);
        trade.IsoReplyLength = 0;
        if (attempt == 1) {
            trade.tcp->dodatasend(frame, len + 2);
        } else {
            trade.tcp->Close();
            trade.tcp->doconnectsend(ReconnectHost.c_str(), ReconnectPort, frame, len + 2);
        }
        replied = WaitReply(trade, std::chrono::milliseconds(trade.WaitTimeout), [this] { return readtcpxdata(trade); }) ==
                  HostWait::Reply;
    }
    WipeSecret(frame, sizeof frame);
    if (!replied) return -2;
    LogToStore(trade.store, "向前置发送接收完成", "信息");
    if (trade.IsoReplyLength > kWorkBuffer || trade.IsoReplyLength <= int(sizeof kTpduHeader)) return -1;
    if (isonew.Unpack(trade.IsoReply + sizeof kTpduHeader, std::size_t(trade.IsoReplyLength) - sizeof kTpduHeader, m) != 0)
        return -1;
    char text[64];
    auto field = [&](int f) -> const char* { return isonew.GetField(m, f, text, sizeof text) >= 0 ? text : nullptr; };
    if (field(11)) ReplyTraceNo = text;
    std::string hms, md;
    const bool hasTime = field(12) != nullptr;
    if (hasTime) hms = text;
    const bool hasDate = field(13) != nullptr;
    if (hasDate) md = text;
    if (hasTime || hasDate) tradeTime(hasTime ? &hms : nullptr, hasDate ? &md : nullptr);
    if (field(37)) ReplyReferenceNo = std::string(text).substr(0, 12);
    const char* code = field(39);
    if (!code || std::strlen(code) != 2) return -1;
    if (std::strcmp(code, "00") == 0) return 0;
    LogField39(link, code);
    return codec::HexPairToByte(code);
}

}  // namespace brisko
