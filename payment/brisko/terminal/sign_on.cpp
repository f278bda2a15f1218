#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "hostlink/hex_checked.h"
#include "hostlink/host_link.h"
#include "hostlink/ter_params.h"
#include "platform/clock.h"
#include "terminal/terminal_link.h"
#include "txncore/utilities.h"

namespace brisko {

namespace {

// Key bytes or key text that wipe themselves.
template <std::size_t N>
struct Secret {
    std::uint8_t b[N] = {};
    ~Secret() { WipeSecret(b, sizeof b); }
    char* text() { return reinterpret_cast<char*>(b); }
};

void putText(std::uint8_t* at, const char* s, std::size_t n) {
    std::memcpy(at, s, n);
}

void putWide4(std::uint8_t* at, const codec::WideString& w) {
    char gbk[16] = {};
    (void)codec::WideToGbk(w.substr(0, 4).c_str(), gbk, sizeof gbk);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(gbk[i] ? gbk[i] : '0');
}

}  // namespace

int TerminalLink::TodayAsNumber() {
    const platform::CalendarTime c = platform::LocalTimeNow();
    return c.year * 65536 + c.month * 256 + c.day;
}

void TerminalLink::ShowStatus(const char* text) {
    if (SetStatusText)
        SetStatusText(text);
    else
        Log(text, "网页提示");
}

int TerminalLink::sigin() {
    // Without the front end there is no key to load: the sign-on has failed.
    if (!trade.tcp || !trade.tcp->connected()) return -1;
    std::uint8_t* rb = trade.RequestBlock;
    StampRequestSerial(trade);
    StampRequestTime(trade);
    putText(rb + 28, "0010", 4);
    putText(rb + 46, "000", 3);
    putText(rb + 49, "07", 2);
    putWide4(rb + 51, TerminalHardwareVersion);
    putWide4(rb + 55, TerminalSoftwareVersion);
    putText(rb + 59, "000000", 6);

    char account[64] = {}, terminal[32] = {};
    const int accountLen = codec::CStringToGbk(&trade.Account, account, sizeof account - 1);
    const int terminalLen = codec::CStringToGbk(&trade.TerminalNo, terminal, sizeof terminal - 1);
    if (accountLen != 15 || terminalLen != 8) return -1;
    putText(rb + 65, account, 15);
    putText(rb + 80, terminal, 8);
    putText(rb, "0088", 4);

    if (sendtcpdata(trade) <= 0) return -1;
    if (WaitReply(trade, std::chrono::milliseconds(trade.WaitTimeout),
                  [this] { return DecryptHostReply(trade); }) != HostWait::Reply)
        return -1;
    if (trade.ReplyType != 11 && trade.ReplyType != 111) return -1;
    if (trade.ReplyStatus != 0) {
        char text[128];
        std::snprintf(text, sizeof text, "签到错误：错误码=%d %s", trade.ReplyStatus, trade.ReplyMessage);
        ShowStatus(text);
        return -2;
    }
    if (std::memcmp(trade.ReplyBody, TerminalNoText, 8) != 0) {
        ShowStatus("签到错误：获得终端号不等于机具终端号");
        return -2;
    }
    const bool full = trade.ReplyType == 111;
    if (full) EncryptMode = 1;
    const std::size_t keyBytes = full ? 48 : 24;
    const int bodyLen = trade.ReplyLength - kRequestHeader;
    Secret<97> hex;
    Secret<48> keys, ordered;
    std::size_t got = 0;
    if (bodyLen >= static_cast<int>(8 + 2 * keyBytes)) {
        std::memcpy(hex.b, trade.ReplyBody + 8, 2 * keyBytes);
        if (!HexTextToBytesChecked(hex.text(), keys.b, keyBytes, &got)) got = 0;
    }
    WipeSecret(trade.ReplyBody, sizeof trade.ReplyBody);
    if (got != keyBytes) return -1;
    // The terminal takes the TAK part first.
    const std::size_t half = keyBytes / 2;
    std::memcpy(ordered.b, keys.b + half, half);
    std::memcpy(ordered.b + half, keys.b, half);
    if (!full) {
        if (sendsavetpktak(ordered.b) != 1) {
            ClearBankSignIn();
            return -1;
        }
        WriteTerParamHex("YLtpktak_8", ordered.b, static_cast<int>(keyBytes));
    } else {
        if (sendsavetpktak_Enc(ordered.b) != 1) {
            ClearBankSignIn16();
            return -1;
        }
        WriteTerParamHex("YLtpktak_16", ordered.b, static_cast<int>(keyBytes));
    }
    OldSaleForm = 0;
    return 1;
}

int TerminalLink::CheckBankSignInDate(char* keys, int cap, int* keyLen) {
    const std::string today = std::to_string(txncore::TodayNumber());
    const std::string date = ReadTerParam(trade.store, "YLSignInDate");
    int result = 1;
    if (!date.empty() && date == today) {
        std::string k8 = ReadTerParam(trade.store, "YLtpktak_8");
        std::string k16 = ReadTerParam(trade.store, "YLtpktak_16");
        const std::string& use = !k8.empty() ? k8 : k16;
        if (!use.empty() && keys && cap > static_cast<int>(use.size())) {
            std::memcpy(keys, use.c_str(), use.size() + 1);
            if (keyLen) *keyLen = static_cast<int>(use.size());
            result = 0;
        }
        WipeSecret(&k8[0], k8.size());
        WipeSecret(&k16[0], k16.size());
    }
    WriteTerParam(trade.store, "YLSignInDate", today.c_str());
    return result;
}

int TerminalLink::SendKeysToTerminal(const char* hex, const int* len) {
    if (!hex || !len) return -1;
    Secret<48> keys;
    std::size_t got = 0;
    if (*len == 48) {
        const bool ok = HexTextToBytesChecked(std::string(hex, 48).c_str(), keys.b, 24, &got) && got == 24;
        if (ok && sendsavetpktak(keys.b) == 1) return 1;
        ClearBankSignIn();
        return -1;
    }
    if (*len == 96) {
        const bool ok = HexTextToBytesChecked(std::string(hex, 96).c_str(), keys.b, 48, &got) && got == 48;
        if (ok && sendsavetpktak_Enc(keys.b) == 1) return 2;
        ClearBankSignIn16();
        return -1;
    }
    WriteTerParam(trade.store, "YLSignInDate", "");
    WriteTerParam(trade.store, "YLtpktak_8", "");
    WriteTerParam(trade.store, "YLtpktak_16", "");
    return -2;
}

void TerminalLink::ClearBankSignIn() {
    WriteTerParam(trade.store, "YLSignInDate", "");
    WriteTerParam(trade.store, "YLtpktak_8", "");
}

void TerminalLink::ClearBankSignIn16() {
    WriteTerParam(trade.store, "YLSignInDate", "");
    WriteTerParam(trade.store, "YLtpktak_16", "");
}

void TerminalLink::ClearPrepaidSignIn() {
    WriteTerParam(trade.store, "Integrate_sign", "");
    WriteTerParam(trade.store, "SignInDate", "");
    WriteTerParam(trade.store, "tpktak_8", "");
}

void TerminalLink::ClearPrepaidSignIn16() {
    WriteTerParam(trade.store, "Integrate_sign", "");
    WriteTerParam(trade.store, "SignInDate", "");
    WriteTerParam(trade.store, "tpktak_16", "");
}

int TerminalLink::ReadTerParamHex(const char* name, std::uint8_t* out, int hexLen) {
    std::string v = ReadTerParam(trade.store, name);
    const int n = std::min<int>(hexLen, static_cast<int>(v.size())) / 2 * 2;
    const int got = n > 0 && out ? codec::HexTextToBytes(v.c_str(), n, out, n / 2) : 0;
    WipeSecret(&v[0], v.size());
    return got;
}

void TerminalLink::WriteTerParamHex(const char* name, const std::uint8_t* bytes, int count) {
    if (!bytes || count < 0 || count > 512) return;
    Secret<1025> text;
    BytesToHexString(bytes, count, text.text());
    WriteTerParam(trade.store, name, text.text());
}

}  // namespace brisko
