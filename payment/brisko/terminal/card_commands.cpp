#include <algorithm>
#include <cctype>
#include <cstdio>

#include "terminal/request.h"
#include "terminal/terminal_link.h"
#include "txncore/des.h"

namespace brisko {

namespace {

struct SwipeRows {
    const char* sent;
    const char* done;
    const char* wrongCode;
    const char* requestFailed;  // "02"
    const char* cancelled;      // "01"
    const char* timedOut;       // "03"
    const char* other;
};

constexpr SwipeRows kPlainRows{"机具非全加密刷卡指令发送",         "机具非全加密刷卡指令接收完成",
                               "机具非全加密刷卡指令返回的命令错误", "机具非全加密刷卡指令刷卡请求失败",
                               "机具非全加密刷卡指令用户取消刷卡",   "机具非全加密刷卡指令刷卡超时",
                               "机具非全加密刷卡指令用户取消刷卡"};
constexpr SwipeRows kIcRows{"机具获取IC磁道指令发送",           "机具获取IC磁道指令接收完成",
                            "机具获取IC磁道指令命令错误",       "机具获取IC磁道刷卡指令刷卡请求失败",
                            "机具获取IC磁道刷卡指令用户取消刷卡", "机具获取IC磁道刷卡指令刷卡超时",
                            "机具获取IC磁道刷卡指令用户取消刷卡"};
constexpr SwipeRows kEncRows{"机具全加密刷卡指令发送",           "机具全加密刷卡指令接收完成",
                             "返回命令号错误",                   "机具全加密刷卡指令刷卡请求失败，返回命令",
                             "机具全加密刷卡指令_用户取消刷卡", "机具全加密刷卡指令刷卡超时",
                             "机具全加密刷卡指令用户取消刷卡"};

// Track 3 with its three length digits must fit a 128-byte member with its NUL.
constexpr int kTrack3Max = 125;

int roundUp8(int v) {
    return (v + 7) / 8 * 8;
}

bool digitsAt(const std::uint8_t* p, int n, int& value) {
    value = 0;
    for (int i = 0; i < n; ++i) {
        if (!std::isdigit(p[i])) return false;
        value = value * 10 + (p[i] - '0');
    }
    return true;
}

codec::WideString widen(const char* s, std::size_t n) {
    codec::WideString w;
    for (std::size_t i = 0; i < n && s[i]; ++i) w.push_back(static_cast<unsigned char>(s[i]));
    return w;
}

// A deciphered copy that is wiped when it goes.
struct Clear {
    std::uint8_t b[TerminalReply::kCapacity] = {};
    ~Clear() { WipeSecret(b, sizeof b); }
};

void decipher(const std::uint8_t* in, int n, std::uint8_t* out, const std::uint8_t key[8]) {
    txncore::CDES des;
    (void)des.Crypt(1, 0, in, out, static_cast<std::uint32_t>(n), key, 8);
}

}  // namespace

enum class TrackSet { Plain, UnionPay, Ic };

// The enciphered track payload of a 1006 / 1406 reply, walked within the
// received frame. Everything is checked before a member changes, so a
// malformed payload leaves the last card's tracks as they were.
static int takeTracks(TerminalLink& link, TrackSet set, const TerminalReply& r, const char* tag) {
    const int p = std::min(r.lengthField() - 6, r.len - 8);
    if (p < 8) return 0;
    const std::uint8_t* payload = r.buf + 8;
    std::uint8_t key[8];
    link.TagKey(tag, key);
    Clear t2, t3, t1;
    decipher(payload, 8, t2.b, key);
    int len2 = 0;
    if (!digitsAt(t2.b, 2, len2)) {
        WipeSecret(key, sizeof key);
        return 0;
    }
    const int b2 = roundUp8(len2 + 2);
    const int b2Max = set == TrackSet::Ic ? 60 : 40;
    if (b2 < 21 || b2 > b2Max || b2 > p) {
        WipeSecret(key, sizeof key);
        return 0;
    }
    decipher(payload, b2, t2.b, key);

    int b3 = 0, t3Copy = 0, t1Copy = 0;
    bool reachedTrack3 = false, noTrack3 = false;
    if (p - b2 >= 8) {
        reachedTrack3 = true;
        const std::uint8_t* part = payload + b2;
        const bool absent = std::memcmp(part, "000", 3) == 0 || (part[0] == 0 && part[1] == 0 && part[2] == 0);
        if (absent) {
            noTrack3 = true;
            b3 = 3;
        } else {
            decipher(part, 8, t3.b, key);
            int len3 = 0;
            if (!digitsAt(t3.b, 3, len3) || len3 > kTrack3Max) {
                WipeSecret(key, sizeof key);
                return 0;
            }
            b3 = roundUp8(len3 + 3);
            if (b3 > p - b2) {
                WipeSecret(key, sizeof key);
                return 0;
            }
            decipher(part, b3, t3.b, key);
            t3Copy = len3 + 3;
        }
        const int rest = p - b2 - b3;
        if (rest >= 8) {
            const std::uint8_t* part1 = payload + b2 + b3;
            const bool absent1 = std::memcmp(part1, "00", 2) == 0 || (part1[0] == 0 && part1[1] == 0);
            if (!absent1) {
                const int whole = rest / 8 * 8;
                decipher(part1, whole, t1.b, key);
                int len1 = 0;
                // A track 1 that does not parse is left out; the read still counts.
                if (digitsAt(t1.b, 2, len1) && len1 + 2 <= whole && len1 + 2 < 128) t1Copy = len1 + 2;
            }
        }
    }
    WipeSecret(key, sizeof key);

    char* m2 = set == TrackSet::UnionPay ? link.UnionPayTrack2 : link.trade.Track2Data;
    char* m3 = set == TrackSet::UnionPay ? link.UnionPayTrack3 : link.trade.Track3Data;
    char* m1 = set == TrackSet::UnionPay ? link.UnionPayTrack1 : link.Track1Data;
    const std::size_t s2 = set == TrackSet::UnionPay ? sizeof link.UnionPayTrack2 : sizeof link.trade.Track2Data;
    const std::size_t s3 = set == TrackSet::UnionPay ? sizeof link.UnionPayTrack3 : sizeof link.trade.Track3Data;
    const std::size_t s1 = set == TrackSet::UnionPay ? sizeof link.UnionPayTrack1 : sizeof link.Track1Data;
    WipeSecret(m2, s2);
    WipeSecret(m3, s3);
    WipeSecret(m1, s1);
    std::memcpy(m2, t2.b, static_cast<std::size_t>(b2));
    if (t3Copy) std::memcpy(m3, t3.b, static_cast<std::size_t>(t3Copy));
    if (t1Copy) std::memcpy(m1, t1.b, static_cast<std::size_t>(t1Copy));
    if (set == TrackSet::Plain && reachedTrack3) link.NoTrack3 = noTrack3 ? 1 : 0;

    if (set != TrackSet::UnionPay) {
        std::size_t end = 2;
        while (end < static_cast<std::size_t>(b2) && m2[end] != '=' && m2[end] != '\0') ++end;
        const codec::WideString no = widen(m2 + 2, end - 2);
        link.trade.ManualCardNo = no;
        if (set == TrackSet::Plain) link.CardNo = MaskCardNo(no);
    }
    return 1;
}

static int swipe(TerminalLink& link, const char* code, const char* replyCode, const SwipeRows& rows, int kind,
                 std::int64_t amount, const char* tag, int (*onData)(TerminalLink&, const TerminalReply&,
                                                                      const char*)) {
    if (!link.sport) return 0;
    if (tag && std::strlen(tag) < 10) return 0;
    TerminalRequest<64> req(code);
    char digits[2];
    link.KindDigits(kind, digits);
    (void)req.add(digits, 2);
    char amountText[24];
    std::snprintf(amountText, sizeof amountText, "%lld", static_cast<long long>(amount));
    (void)req.add(amountText);
    if (tag) (void)req.add(tag, 10);
    TerminalReply r;
    if (link.Exchange(req.finish(), req.length(), static_cast<std::uint32_t>(link.trade.WaitTimeout), rows.sent,
                      rows.done, r) < 2)
        return 0;
    if (!r.codeIs(replyCode)) {
        link.Log(rows.wrongCode, "错误");
        return 0;
    }
    if (r.statusIs("00")) return onData(link, r, tag);
    if (r.statusIs("02")) {
        link.Log(rows.requestFailed, "警告");
        return 0;
    }
    if (r.statusIs("01")) {
        link.Log(rows.cancelled, "信息");
        return -1;
    }
    if (r.statusIs("03")) {
        link.Log(rows.timedOut, "警告");
        return -2;
    }
    link.Log(rows.other, "信息");
    return -1;
}

int TerminalLink::TerminalCardSwipe(int kind, std::int64_t amount, const char* tag) {
    if (!tag) return 0;
    return swipe(*this, "1005", "1006", kPlainRows, kind, amount, tag,
                 [](TerminalLink& l, const TerminalReply& r, const char* t) {
                     return takeTracks(l, TrackSet::Plain, r, t);
                 });
}

int TerminalLink::TerminalCardSwipeDes(int kind, std::int64_t amount, const char* tag) {
    if (!tag) return 0;
    return swipe(*this, "1005", "1006", kPlainRows, kind, amount, tag,
                 [](TerminalLink& l, const TerminalReply& r, const char* t) {
                     return takeTracks(l, TrackSet::UnionPay, r, t);
                 });
}

int TerminalLink::TerminalReadIcTrack(int kind, std::int64_t amount, const char* tag) {
    if (!tag) return 0;
    return swipe(*this, "1405", "1406", kIcRows, kind, amount, tag,
                 [](TerminalLink& l, const TerminalReply& r, const char* t) {
                     return takeTracks(l, TrackSet::Ic, r, t);
                 });
}

int TerminalLink::TerminalCardSwipeEnc(int kind, std::int64_t amount, const char*) {
    return swipe(*this, "1105", "1106", kEncRows, kind, amount, nullptr,
                 [](TerminalLink& l, const TerminalReply& r, const char*) {
                     char field[21] = {};
                     std::memcpy(field, r.buf + 8, static_cast<std::size_t>(std::clamp(r.len - 8, 0, 20)));
                     const char* b = field;
                     while (*b && std::isspace(static_cast<unsigned char>(*b))) ++b;
                     std::size_t n = std::strlen(b);
                     while (n && std::isspace(static_cast<unsigned char>(b[n - 1]))) --n;
                     const codec::WideString masked = MaskCardNo(widen(b, n));
                     l.trade.ManualCardNo = masked;
                     l.CardNo = masked;
                     return 1;
                 });
}

int TerminalLink::SwipeErrorText(int result, char* out) {
    if (!out) return 1;
    std::memset(out, 0, 4);
    const char* text = result == -1 ? "用户取消刷卡！" : result == -2 ? "用户刷卡超时！" : result == 0 ? "用户刷卡请求失败！" : nullptr;
    if (text) std::strcpy(out, text);
    return 1;
}

}  // namespace brisko
