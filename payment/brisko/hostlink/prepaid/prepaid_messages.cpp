#include "prepaidlink/prepaid_messages.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "../bankcard/card_parts.h"
#include "hostlink/hex_checked.h"
#include "hostlink/host_link.h"
#include "hostlink/ter_params.h"
#include "hostlink/trace_mac.h"
#include "platform/clock.h"

namespace brisko {

// The bytes the request's fields refer to until it is packed; they hold
// tracks and PIN blocks, so they are wiped when it goes.
struct PrepaidMessages::Request {
    codec::CIso8583Fields& f;
    std::uint8_t f4[6] = {}, f22[2] = {}, f34[20] = {}, f35[64] = {}, f36[160] = {}, f52[8] = {}, f62[8] = {};
    std::uint8_t f63[6] = {}, f64[8] = {};
    char trace[8] = {}, term[16] = {}, account[32] = {};
    explicit Request(codec::CIso8583Fields& fields) : f(fields) {}
    ~Request() {
        WipeSecret(f35, sizeof f35);
        WipeSecret(f36, sizeof f36);
        WipeSecret(f52, sizeof f52);
        WipeSecret(f62, sizeof f62);
    }
};

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }
bool present(const std::uint8_t* pin) { return pin[0] != 0; }

// Characters two to a byte by their hex digit value ('=' is D), an odd last
// one in a high nibble; n bytes of out at most.
void packNibbles(const char* s, int n, std::uint8_t* out) {
    for (int i = 0; i < n; ++i) {
        const int v = codec::HexDigitValue(s[i]) & 0xF;
        out[i / 2] = static_cast<std::uint8_t>(out[i / 2] | (i % 2 ? v : v << 4));
    }
}

std::string fieldText(const codec::CIso8583Fields& f, int n) {
    auto v = f.GetFieldText(n);
    return v ? *v : std::string();
}

void numbers(const TradeState& t, char* term, char* account) {
    codec::WideToGbk(t.TerminalNo.substr(0, 8).c_str(), term, 16);
    codec::WideToGbk(t.Account.substr(0, 15).c_str(), account, 32);
}

std::chrono::milliseconds waitPeriod(const TradeState& t) { return std::chrono::milliseconds(t.WaitTimeout); }

}  // namespace

PrepaidMessages::PrepaidMessages(TerminalLink& l) : link(l), trade(l.trade) {}

PrepaidMessages::~PrepaidMessages() { WipeCardData(); }

void PrepaidMessages::WipeCardData() {
    WipeSecret(trade.Track2Data, sizeof trade.Track2Data);
    WipeSecret(trade.Track3Data, sizeof trade.Track3Data);
    WipeSecret(link.Track1Data, sizeof link.Track1Data);
    WipeSecret(link.PinBlock, sizeof link.PinBlock);
    WipeSecret(link.UnionPayPinBlock, sizeof link.UnionPayPinBlock);
    WipeSecret(OldPinBlock, sizeof OldPinBlock);
    WipeSecret(NewPinBlock, sizeof NewPinBlock);
}

void LogField39(TerminalLink& link, const char* code) {
    char text[512];
    std::snprintf(text, sizeof text, "39域数据为：%s", code ? code : "");
    LogToStore(link.trade.store, text, "信息");
    if (code && (std::strncmp(code, "A0", 2) == 0 || std::strncmp(code, "93", 2) == 0)) {
        link.ClearPrepaidSignIn();
        link.ClearPrepaidSignIn16();
    }
}

void PrepaidMessages::KeyBlock48(const std::uint8_t* f62, const std::uint8_t* f52, std::uint8_t out[48]) {
    std::memset(out, 0, 48);
    std::memcpy(out, f62, 16);
    if (f52) std::memcpy(out + 16, f52, 8);
    std::memcpy(out + 24, f62 + 20, 8);
    std::memcpy(out + 32, f62 + 20, 8);
    std::memcpy(out + 40, f62 + 28, 4);
}

std::string PrepaidMessages::BalanceGroup(const char* g) {
    const std::string fen(g + 1, 12);
    const std::string yuan = card::YuanText(fen);
    return g[0] == 'C' ? yuan : "-" + yuan;
}

// Sign-on ---------------------------------------------------------------

int PrepaidMessages::Integrate_sign() { return signOn(true); }
int PrepaidMessages::SignInNoKeyLoad() { return signOn(false); }

int PrepaidMessages::signOn(bool loadKeys) {
    codec::TraceText(loadKeys ? "esignin" : "esignin_no_sendtpktak");
    if (!IsoEnvelopeReady(trade, false)) return -1;
    Request rq(trade.pos->Request());
    numbers(trade, rq.term, rq.account);
    rq.f.ClearRequest();
    rq.f.SetMessageType("0800");
    rq.f.SetFieldText(3, "960000");
    NextTraceNumber(trade, rq.trace);
    rq.f.SetFieldText(11, rq.trace);
    rq.f.SetFieldText(41, rq.term);
    rq.f.SetFieldText(42, rq.account);
    LogToStore(trade.store, "向前置发送数据", "信息");
    codec::TraceText("发送签到包");
    const IsoSend sent = IsoSendRequest(trade, "0800", waitPeriod(trade), true);
    LogToStore(trade.store, "向前置发送接收完成", "信息");
    if (sent != IsoSend::Reply) return -1;
    const codec::CIso8583Fields& reply = trade.pos->Reply();
    // A reply meant for another terminal or merchant loads nothing.
    for (auto [n, mine] : {std::pair<int, const char*>{41, rq.term}, {42, rq.account}})
        if (reply.Field(n) && fieldText(reply, n) != mine) {
            LogToStore(trade.store, "储值卡签到返回的终端号或商户号不符", "错误");
            return -1;
        }
    const std::string code = fieldText(reply, 39);
    // Keys are taken only from an approved reply.
    if (code.size() < 2) return -1;
    LogField39(link, code.c_str());
    if (code.compare(0, 2, "00") == 0) {
        codec::TraceText("储值卡签到返回成功！");
        WriteTerParam(trade.store, "Integrate_sign", "1");
    }
    if (const int value = codec::HexPairToByte(code.c_str()); value != 0) return value;
    if (reply.Field(63)) {
        codec::TraceText("储值卡签到取63域");
        const std::string batch = fieldText(reply, 63).substr(0, 6);
        WriteTerParam(trade.store, "Batch", batch.c_str());
        std::memset(trade.BatchNo, 0, sizeof trade.BatchNo);
        std::memcpy(trade.BatchNo, batch.data(), batch.size());
    }
    const codec::IsoFieldValue* keys = reply.Field(62);
    if (!keys || !keys->data) return -1;
    if (keys->size == 24) {
        if (loadKeys && link.sendsavetpktak(keys->data) != 1) {
            link.ClearPrepaidSignIn();
            return -1;
        }
        link.EncryptMode = 0;
        link.WriteTerParamHex("tpktak_8", keys->data, 24);
        if (loadKeys) codec::TraceText("sendsavetpktak成功");
        return 1;
    }
    if (keys->size != 32) return -1;
    const codec::IsoFieldValue* check = reply.Field(52);
    std::uint8_t block[48];
    KeyBlock48(keys->data, check && check->data && check->size >= 8 ? check->data : nullptr, block);
    int result = 1;
    if (loadKeys && link.sendsavetpktak_Enc(block) != 1) {
        link.ClearPrepaidSignIn16();
        result = -1;
    } else {
        link.EncryptMode = 1;
        link.WriteTerParamHex("tpktak_16", block, 48);
        if (loadKeys) codec::TraceText("sendsavetpktak_Enc成功");
    }
    WipeSecret(block, sizeof block);
    return result;
}

// The trade requests ------------------------------------------------------

bool PrepaidMessages::cardFields(Request& rq, bool password) {
    codec::CIso8583Fields& f = rq.f;
    const std::string card = card::Gbk(trade.ManualCardNo);
    if (!card.empty() && card.size() <= 63) f.SetFieldText(2, card.c_str());
    const bool withPin = password || trade.PosMode == 0 || trade.PosMode == 2;
    rq.f22[1] = withPin ? 0x21 : 0x22;
    f.SetFieldData(22, rq.f22, 3);
    const std::uint8_t* pin = password ? OldPinBlock : link.PinBlock;
    if (withPin && present(pin)) {
        std::memcpy(rq.f52, pin, 8);
        f.SetFieldData(52, rq.f52, 8);
    }
    if (password && present(NewPinBlock)) {
        std::memcpy(rq.f62, NewPinBlock, 8);
        f.SetFieldData(62, rq.f62, 8);
    }
    if (trade.PosMode == 2 || trade.PosMode == 3) {
        CardNumberText = card;
        std::string tail = ReadTerParam(trade.store, kKeyedTrackTailParam);
        std::size_t n = 0;
        const bool ok = tail.size() == 20 && (tail[0] == 'D' || tail[0] == 'd') &&
                        HexTextToBytesChecked(tail.c_str(), rq.f35 + 9, 10, &n) && n == 10;
        WipeSecret(tail.data(), tail.size());
        if (!ok) {
            LogToStore(trade.store, "储值卡手输卡号的二磁道尾未设置或格式错误", "错误");
            return false;
        }
        packNibbles(card.c_str(), static_cast<int>(std::min<std::size_t>(card.size(), 18)), rq.f35);
        f.SetFieldData(35, rq.f35, 38);
        return true;
    }
    const char* t2 = trade.Track2Data;
    if (digit(t2[0]) && digit(t2[1])) {
        int n = (t2[0] - '0') * 10 + (t2[1] - '0');
        n = static_cast<int>(std::min<std::size_t>(n, strnlen(t2 + 2, sizeof trade.Track2Data - 2)));
        const char* eq = static_cast<const char*>(std::memchr(t2 + 2, '=', static_cast<std::size_t>(n)));
        CardNumberText.assign(t2 + 2, eq ? static_cast<std::size_t>(eq - t2 - 2) : static_cast<std::size_t>(n));
        packNibbles(t2 + 2, n, rq.f35);
        f.SetFieldData(35, rq.f35, n);
    }
    const char* t3 = trade.Track3Data;
    if (digit(t3[0]) && digit(t3[1]) && digit(t3[2])) {
        int n = (t3[0] - '0') * 100 + (t3[1] - '0') * 10 + (t3[2] - '0');
        n = static_cast<int>(std::min<std::size_t>(
            {std::size_t(n), strnlen(t3 + 3, sizeof trade.Track3Data - 3), sizeof rq.f36 * 2}));
        packNibbles(t3 + 3, n, rq.f36);
        f.SetFieldData(36, rq.f36, n);
    }
    return true;
}

void PrepaidMessages::batchField(Request& rq, bool ownLength) {
    const std::string batch = ReadTerParam(trade.store, "Batch").substr(0, 6);
    std::memset(trade.BatchNo, 0, sizeof trade.BatchNo);
    std::memcpy(trade.BatchNo, batch.data(), batch.size());
    if (ownLength) {
        rq.f.SetFieldText(63, trade.BatchNo);
        return;
    }
    std::memcpy(rq.f63, batch.data(), batch.size());
    rq.f.SetFieldData(63, rq.f63, 6);
}

namespace {

// The request's head: envelope, type, trace, numbers.
void head(TradeState& t, codec::CIso8583Fields& f, const char* type, const char* code, char* trace,
          const char* term, const char* account) {
    f.ClearRequest();
    f.SetMessageType(type);
    f.SetFieldText(3, code);
    NextTraceNumber(t, trace);
    f.SetFieldText(11, trace);
    f.SetFieldText(41, term);
    f.SetFieldText(42, account);
}

void orderField(const std::string& orderNo, std::uint8_t f34[20]) {
    std::memcpy(f34, "0000", 4);
    std::memcpy(f34 + 4, orderNo.data(), std::min<std::size_t>(orderNo.size(), 16));
}

}  // namespace

int PrepaidMessages::sendAndRead(Request& rq, bool query) {
    LogToStore(trade.store, "向前置发送数据", "信息");
    const IsoSend sent = IsoSendRequest(trade, rq.f.MessageType(), waitPeriod(trade), true);
    requestSent_ = sent != IsoSend::Local;
    LogToStore(trade.store, "向前置发送接收完成", "信息");
    if (sent == IsoSend::Local || sent == IsoSend::NoReply) return -1;
    const int taken = query ? 0x60 : -1;
    if (sent == IsoSend::Unreadable) return taken;
    const codec::CIso8583Fields& reply = trade.pos->Reply();
    // The password change has no balances to show.
    if (!query) captureReply(fieldText(rq.f, 3) != "960000");
    const std::string code = fieldText(reply, 39);
    if (code.size() < 2) return taken;
    LogField39(link, code.c_str());
    const int value = codec::HexPairToByte(code.c_str());
    if (query && value == 0) {
        captureReply(true);
        if (reply.Field(3)) OrigProcessingCode = std::atoi(fieldText(reply, 3).c_str());
        if (reply.Field(57)) ReplyField57Text = fieldText(reply, 57);
        if (reply.Field(2)) {
            // Its bytes carry a pad nibble behind an odd digit count.
            const std::size_t digits = static_cast<std::size_t>(std::max(reply.Field(2)->length, 0));
            CardNumberText = fieldText(reply, 2).substr(0, std::min<std::size_t>(digits, 63));
            char16_t wide[80] = {};
            codec::GbkToWide(CardNumberText.c_str(), wide, 80);
            trade.ManualCardNo = wide;
        }
        if (reply.Field(4)) trade.Amount = std::atoll(fieldText(reply, 4).c_str());
    }
    return value;
}

void PrepaidMessages::tradeTime(const std::string* hms, const std::string* md) {
    char when[13] = {};
    if (hms) std::memcpy(when + 6, hms->data(), std::min<std::size_t>(hms->size(), 6));
    if (md) {
        std::snprintf(when, 3, "%02u", unsigned(platform::LocalTimeNow().year % 100));
        std::memcpy(when + 2, md->data(), std::min<std::size_t>(md->size(), 4));
    }
    ReplyTradeTime = when;
}

void PrepaidMessages::captureReply(bool withBalance) {
    const codec::CIso8583Fields& reply = trade.pos->Reply();
    if (reply.Field(37)) ReplyReferenceNo = fieldText(reply, 37).substr(0, 12);
    const std::string hms = fieldText(reply, 12), md = fieldText(reply, 13);
    tradeTime(reply.Field(12) ? &hms : nullptr, reply.Field(13) ? &md : nullptr);
    if (reply.Field(11)) ReplyTraceNo = fieldText(reply, 11).substr(0, 6);
    if (!withBalance || !reply.Field(54)) return;
    const std::string f54 = fieldText(reply, 54);
    std::string* slots[3] = {&BalanceText, &PointsText, &MakerPointsText};
    for (int i = 0; i < 3; ++i) {
        slots[i]->clear();
        if (f54.size() >= std::size_t(13 * (i + 1))) *slots[i] = BalanceGroup(f54.c_str() + 13 * i);
    }
}

namespace {
const char* saleCode(int kind) {
    switch (kind) {
    case 1: return "010000";
    case 2: return "020000";
    case 3: return "030000";
    default: return "000000";
    }
}
}  // namespace

// What one card request carries besides its card fields.
struct PrepaidMessages::Shape {
    const char* type;
    const char* code;
    bool amount, order;
    const char* f47;
    MacForm cardMac, keyedMac;  // by the entry mode: a keyed card has no track to MAC
    bool password;
};

int PrepaidMessages::cardRequest(const Shape& s, int macMode, bool fresh, const std::function<void(Request&)>& extra) {
    requestSent_ = false;
    if (!IsoEnvelopeReady(trade, fresh)) return -1;
    Request rq(trade.pos->Request());
    numbers(trade, rq.term, rq.account);
    head(trade, rq.f, s.type, s.code, rq.trace, rq.term, rq.account);
    if (!cardFields(rq, s.password)) return -1;
    if (s.amount) {
        codec::AmountToBcd6(static_cast<std::uint32_t>(trade.Amount), rq.f4);
        rq.f.SetFieldData(4, rq.f4, 12);
    }
    if (s.order) {
        orderField(link.OrderNo, rq.f34);
        rq.f.SetFieldData(34, rq.f34, 20);
    }
    rq.f.SetFieldText(47, s.f47);
    if (extra) extra(rq);
    else batchField(rq, false);
    const bool keyed = trade.PosMode == 2 || trade.PosMode == 3;
    if ((keyed ? s.keyedMac : s.cardMac)(trade, rq.f64, sizeof rq.f64, macMode) != 1) return -1;
    rq.f.SetFieldData(64, rq.f64, 8);
    return sendAndRead(rq, false);
}

int PrepaidMessages::HostSale(int kind, int macMode) {
    // Every sale builds its envelope anew from this order's numbers.
    const Shape s{"0200", saleCode(kind), true, true, "02", check_MAC_data, check_MAC_data_noCard, false};
    return cardRequest(s, macMode, true, [this, kind](Request& rq) {
        if (kind == 1) rq.f.SetFieldText(60, TradeType == 108 ? "0" : "2");
        batchField(rq, false);
    });
}

int PrepaidMessages::eunsale(int kind, int macMode) {
    const Shape s{"0200", kind == 1 ? "220000" : "200000", true, true, "02", check_MAC_data, check_MAC_data_noCard,
                  false};
    return cardRequest(s, macMode, false, [this](Request& rq) {
        // The voided trade's trace in 62 and its batch in 63, NUL-filled.
        const std::string trace = card::Gbk(OrigTraceNo.substr(0, 6));
        const std::string batch = card::Gbk(OrigOrderNo.substr(0, 6));
        std::memcpy(rq.f62, trace.data(), std::min<std::size_t>(trace.size(), 6));
        rq.f.SetFieldData(62, rq.f62, 6);
        std::memcpy(rq.f63, batch.data(), std::min<std::size_t>(batch.size(), 6));
        rq.f.SetFieldData(63, rq.f63, 6);
        std::memset(trade.BatchNo, 0, sizeof trade.BatchNo);
        std::memcpy(trade.BatchNo, rq.f63, 6);
    });
}

int PrepaidMessages::echaxun(int macMode) {
    // A keyed card has no track to MAC: the keyed form without an amount, as the activation's.
    const Shape s{"0100", "920000", false, true, "01", check_MAC_data_noFLD4, check_MAC_data_noCard_changepassworld,
                  false};
    return cardRequest(s, macMode, false, nullptr);
}

int PrepaidMessages::echangepassword(int macMode) {
    const Shape s{"0100",  "960000", false, false, "01", check_MAC_data_noFLD4, check_MAC_data_noCard_changepassworld,
                  true};
    return cardRequest(s, macMode, false, nullptr);
}

int PrepaidMessages::CardActivationRequest(int macMode) {
    const Shape s{"0100",  "900000", false, true, "01", check_MAC_data_noFLD4, check_MAC_data_noCard_changepassworld,
                  false};
    return cardRequest(s, macMode, false, nullptr);
}

int PrepaidMessages::equery() {
    if (!IsoEnvelopeReady(trade, false)) return -1;
    Request rq(trade.pos->Request());
    numbers(trade, rq.term, rq.account);
    head(trade, rq.f, "0100", "999998", rq.trace, rq.term, rq.account);
    orderField(link.OrderNo, rq.f34);
    rq.f.SetFieldData(34, rq.f34, 20);
    rq.f.SetFieldText(47, "02");
    batchField(rq, true);
    return sendAndRead(rq, true);
}

int PrepaidMessages::printresult(const char* text) {
    if (!IsoEnvelopeReady(trade, false)) return 0;
    Request rq(trade.pos->Request());
    numbers(trade, rq.term, rq.account);
    rq.f.ClearRequest();
    rq.f.SetMessageType("0200");
    rq.f.SetFieldText(3, "900009");
    rq.f.SetFieldText(41, rq.term);
    rq.f.SetFieldText(42, rq.account);
    rq.f.SetFieldText(56, link.OrderNo.c_str());
    rq.f.SetFieldText(61, text ? text : "");
    if (IsoSendRequest(trade, "0200", waitPeriod(trade), false) == IsoSend::Reply) link.Pause(500);
    return 0;
}

}  // namespace brisko
