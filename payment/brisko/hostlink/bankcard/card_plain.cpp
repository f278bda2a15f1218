// The plain-mode sale, void, order query and balance messages.
#include <cstring>

#include "bankcard/card_messages.h"
#include "card_parts.h"

namespace brisko {

using card::Reply;

namespace {

constexpr std::chrono::milliseconds kTradeWait{60000};

bool waitReply(TradeState& t, std::chrono::milliseconds period) {
    return WaitReply(t, period, [&t] { return DecryptHostReply(t); }) == HostWait::Reply;
}

// The acquirer's numbers, authorisation, expiry, batch and the two bank names,
// in this order from `at` in every reply that carries them.
void takeVoucherTail(TerminalLink& link, const Reply& r, int at) {
    VoucherFields& v = link.voucher;
    v.ReplyUnionPayTerminalNo = r.text(at, 8);
    v.ReplyUnionPayMerchantNo = r.text(at + 8, 15);
    v.ReplyAuthCode = r.text(at + 23, 6);
    v.ReplyExpiry = r.trimmed(at + 29, 7);
    std::memset(link.trade.BatchNo, 0, sizeof link.trade.BatchNo);
    std::memcpy(link.trade.BatchNo, r.p + at + 36, 6);
    v.IssuerName = r.trimmed(at + 42, 30);
    v.AcquirerName = r.trimmed(at + 72, 30);
}

}  // namespace

CardMessages::CardMessages(TerminalLink& l) : link(l), trade(l.trade) {}

CardMessages::~CardMessages() {
    WipeCardData();
    WipeSecret(trade.RequestBlock, sizeof trade.RequestBlock);
}

void CardMessages::WipeCardData() {
    WipeSecret(trade.Track2Data, sizeof trade.Track2Data);
    WipeSecret(trade.Track3Data, sizeof trade.Track3Data);
    WipeSecret(link.Track1Data, sizeof link.Track1Data);
    WipeSecret(link.PinBlock, sizeof link.PinBlock);
    WipeSecret(link.UnionPayPinBlock, sizeof link.UnionPayPinBlock);
    WipeSecret(LargeAmountIdTail, sizeof LargeAmountIdTail);
    WipeSecret(LargeAmountMobile, sizeof LargeAmountMobile);
    WipeSecret(LargeAmountHolder, sizeof LargeAmountHolder);
}

void CardMessages::FormatTradeTime(const char* t, char* out) {
    if (!t || !out) return;
    const char f[20] = {'2', '0', t[0], t[1], '/', t[2], t[3], '/', t[4], t[5], ' ',
                        t[6], t[7], ':', t[8], t[9], ':', t[10], t[11], '\0'};
    std::memcpy(out, f, sizeof f);
}

int CardMessages::sale() { return plainSale(false); }
int CardMessages::sale_old() { return plainSale(true); }

// Both plain sales: the body, the terminal's MAC over it, the exchange and the checks.
int CardMessages::plainSale(bool old) {
    codec::TraceText(old ? "sale_old" : "sale");
    if (!trade.tcp || !trade.tcp->connected()) return -2;
    const card::RequestWipe wipe{trade};
    card::StartRequest(trade, old ? "0012" : link.IsLargeAmount == 1 ? "0024" : "0019", card::ZeroTerminalField());
    const std::string account = card::Gbk(trade.Account);
    if (account.size() != 15) {
        LocalErrorText = "商户号不等于15位";
        link.Log("非全加密消费商户号不等于15位", "错误");
        return -3;
    }
    if (!old && link.OrderNo.size() > 20) {
        link.ShowStatus("T12 订单号格式异常");
        link.Log("非全加密消费订单号格式异常", "错误");
        return -1;
    }
    card::Body body;
    body.add(account);
    body.add(link.TerminalNoText, 8);
    body.add(card::OrderField(link.OrderNo));
    body.digits(trade.Amount, 12);
    if (!card::AddTracks(body, trade)) {
        link.ShowStatus("T13 刷卡数据错误。");
        link.Log("非全加密消费刷卡数据错误", "错误");
        return -1;
    }
    if (!old) {
        std::string t = card::TrackOne(link);
        body.add(t);
        WipeSecret(&t[0], t.size());
        if (link.IsLargeAmount == 1) {
            const std::uint8_t head[2] = {LargeAmountCode, 0};
            body.add(head, 2);
            const std::uint8_t bits[3] = {link.LargeAmountBit0, link.LargeAmountBit1, link.LargeAmountBit2};
            const char* texts[3] = {LargeAmountIdTail, LargeAmountMobile, LargeAmountHolder};
            for (int i = 0; i < 3; ++i) {
                const std::size_t n = strnlen(texts[i], sizeof LargeAmountIdTail);
                if (!bits[i] || n == 0) continue;
                body.digits(static_cast<std::int64_t>(n), 2);
                body.add(texts[i], n);
            }
        }
        std::string note;
        const card::Note r = card::AdditionalField(cenyue_Note, note);
        if (r == card::Note::Unconvertible) {
            LocalErrorText = "附加域数据转换失败";
            link.Log("非全加密消费附加域数据转换失败", "错误");
            return -3;
        }
        if (r == card::Note::TooLong) {
            LocalErrorText = "附加域数据过长";
            link.Log("非全加密消费附加域数据过长", "错误");
            return -3;
        }
        body.add(note);
    }
    body.add(link.PinBlock, 8);
    // A failed MAC command fails the request: a stale MAC is never sent.
    if (body.overflow() || link.TerminalGetMac(body.data(), static_cast<int>(body.size())) != 1) {
        if (body.overflow()) LocalErrorText = "报文过长";
        return body.overflow() ? -3 : -1;
    }
    body.add(link.MacValue, 8);
    if (!body.commit(trade)) {
        LocalErrorText = "报文过长";
        link.Log("消费报文过长", "错误");
        return -3;
    }
    if (!old) {
        link.Log("非全加密消费指令有一磁数据", "信息");
        link.ShowStatus("正在交易：数据发送中");
    } else {
        link.Log("非全加密消费指令旧消费指令发送", "信息");
    }
    if (sendtcpdata(trade) <= 0) {
        link.Log(old ? "非全加密消费指令发送网络错误" : "非全加密消费指令发送时网络错误", "错误");
        link.ShowStatus(old ? "T14 发送网络错误" : "T14 发送时网络错误");
        return -1;
    }
    link.ShowStatus(old ? "正在交易：数据发送中" : "正在交易：数据接收中 ");
    const bool got = waitReply(trade, kTradeWait);
    link.Log("非全加密消费指令接收完成", "信息");
    if (!got) return -2;
    link.ShowStatus(old ? "正在交易：数据接收中" : "正在交易：开始解析数据");

    const Reply r(trade);
    const int wantType = old ? 13 : 20;
    // A reply too short for the fields read is no sale reply.
    if (trade.ReplyType != wantType || (trade.ReplyStatus == 0 && !r.holds(old ? 113 : 239))) {
        if (old) {
            link.Log("非全加密消费指令类型不对", "错误");
        } else {
            LocalErrorText = "消费返回码错误";
            link.Log("非全加密消费指令消费返回码错误", "错误");
        }
        return -3;
    }
    if (trade.ReplyStatus != 0) {
        link.Log("非全加密消费指令消费错误", "错误");
        link.ClearBankSignIn();
        return -1;
    }
    char amount[13] = {};
    codec::Int64ToDigits(trade.Amount, amount, 12);
    if (old) {
        if (!r.equals(0, card::Gbk(trade.TerminalNo.substr(0, 8))) || !r.endsWith(8, 20, link.OrderNo)) return -1;
        if (!r.equals(28, amount)) {
            link.Log("非全加密消费交易金额", "错误");
            return -1;
        }
    } else if (link.voucher.AltAmountMode) {
        AltAmountText = r.text(28, 12);
    } else {
        if (!r.endsWith(8, 20, link.OrderNo)) {
            LocalErrorText = "返回非当前订单号";
            link.Log("非全加密消费指令返回非当前订单号", "错误");
            return -3;
        }
        if (!r.equals(28, amount)) {
            LocalErrorText = "返回今额有误";
            link.Log("非全加密消费指令返回今额有误", "错误");
            return -3;
        }
    }
    CardNumberText = r.text(40, 20);
    ReplyReferenceNo = r.text(63, 12);
    ReplyTraceNo = r.text(97, 6);
    ReplyTradeTime = card::TradeTimeWithYear(r.text(103, 10));
    VoucherFields& v = link.voucher;
    if (old) {
        v.CardHolderName.clear();
    } else {
        if (link.postype > 4) v.CardHolderName = r.text(113, 24);
        takeVoucherTail(link, r, 137);
    }
    return r.resultCode(60);
}

int CardMessages::VoidSale() {
    codec::TraceText("VoidSale");
    if (!trade.tcp || !trade.tcp->connected()) return -2;
    const card::RequestWipe wipe{trade};
    card::StartRequest(trade, "0022", card::ZeroTerminalField());
    const std::string account = card::Gbk(trade.Account);
    if (account.size() != 15) {
        LocalErrorText = "商户号不等于15位";
        link.Log("消费撤销商户号不等于15位", "错误");
        return -3;
    }
    if (link.OrderNo.size() > 20) {
        link.ShowStatus("T12 订单号格式异常");
        link.Log("消费撤销订单号格式异常", "错误");
        return -1;
    }
    card::Body body;
    body.add(account);
    body.add(link.TerminalNoText, 8);
    body.add(card::OrderField(link.OrderNo));
    body.add(card::OrderField(link.v_OrderNo));
    body.digits(trade.Amount, 12);
    if (!card::AddTracks(body, trade)) {
        link.ShowStatus("T13 刷卡数据错误。");
        link.Log("消费撤销刷卡数据错误", "错误");
        return -1;
    }
    body.add(link.PinBlock, 8);
    std::string note;
    const card::Note n = card::AdditionalField(cenyue_Note, note);
    if (n != card::Note::Ok) {
        const bool unconvertible = n == card::Note::Unconvertible;
        LocalErrorText = unconvertible ? "附加域数据转换失败" : "附加域数据过长";
        link.Log(unconvertible ? "消费撤销附加域数据转换失败" : "消费撤销附加域数据过长", "错误");
        return -3;
    }
    body.add(note);
    if (body.overflow()) {
        LocalErrorText = "报文过长";
        return -3;
    }
    if (link.TerminalGetMac(body.data(), static_cast<int>(body.size())) != 1) return -1;
    body.add(link.MacValue, 8);
    if (!body.commit(trade)) {
        LocalErrorText = "报文过长";
        return -3;
    }
    if (!link.Pause(3000)) return -2;  // the control closed meanwhile
    link.ShowStatus("正在交易：数据发送中");
    if (sendtcpdata(trade) <= 0) {
        link.ShowStatus("T14 发送网络错误");
        return -1;
    }
    link.ShowStatus("正在交易：数据接收中");
    if (!waitReply(trade, kTradeWait)) return -2;
    link.ShowStatus("正在交易：开始解析数据");

    const Reply r(trade);
    if (trade.ReplyType != 23 || (trade.ReplyStatus == 0 && !r.holds(241))) {
        LocalErrorText = "消费撤消返回码错误";
        return -3;
    }
    if (trade.ReplyStatus != 0) {
        link.ClearBankSignIn();
        return -1;
    }
    char amount[13] = {};
    codec::Int64ToDigits(trade.Amount, amount, 12);
    const char* refused = !r.equals(0, card::Gbk(trade.TerminalNo.substr(0, 8))) ? "返回终端号错误"
                          : !r.endsWith(8, 20, link.OrderNo)                       ? "返回非当前订单号"
                          : !r.endsWith(28, 20, link.v_OrderNo)                    ? "返回非当前撤消订单号"
                          : !r.equals(48, amount)                                  ? "返回今额有误"
                                                                                   : nullptr;
    if (refused) {
        LocalErrorText = refused;
        return -3;
    }
    VoucherFields& v = link.voucher;
    const std::string voided = link.v_OrderNo.substr(0, 20);
    v.VoidOrderId = r.text(48 - static_cast<int>(voided.size()), static_cast<int>(voided.size()));
    CardNumberText = r.text(60, 20);
    ReplyReferenceNo = r.text(83, 12);
    ReplyTraceNo = r.text(117, 6);
    OrigFrontTraceNo = r.text(123, 6);
    codec::TraceText("原前置系统跟踪号（消费撤销）");
    codec::TraceText(OrigFrontTraceNo.c_str());
    ReplyTradeTime = card::TradeTimeWithYear(r.text(129, 10));
    takeVoucherTail(link, r, 139);
    v.CardHolderName.clear();
    return r.resultCode(80);
}

int CardMessages::HostQuery() {
    codec::TraceText("HostQuery");
    if (!trade.tcp || !trade.tcp->connected()) return -1;
    card::StartRequest(trade, "0014", "1" + std::string(15, '0'));
    const std::string account = card::Gbk(trade.Account);
    if (account.size() != 15) return -1;
    card::Body body;
    body.add(link.TerminalNoText, 8);
    body.add(account);
    body.add(card::OrderField(link.OrderNo));
    if (!body.commit(trade) || sendtcpdata(trade) <= 0) return -1;
    if (!waitReply(trade, std::chrono::milliseconds(trade.WaitTimeout))) return -1;
    const Reply r(trade);
    const bool isSale = trade.ReplyType == 15, isVoid = trade.ReplyType == 21;
    if (!isSale && !isVoid) return -1;
    if (trade.ReplyStatus != 0) {
        link.ClearBankSignIn();
        return -1;
    }
    if (!r.holds(isSale ? 113 : 265) || !r.endsWith(8, 20, link.OrderNo)) return -1;
    VoucherFields& v = link.voucher;
    if (isSale) {
        // The sale of the alternative amount took the host's amount: the query
        // that settles it takes the host's amount the same way.
        if (v.AltAmountMode) {
            AltAmountText = r.text(28, 12);
        } else {
            char amount[13] = {};
            codec::Int64ToDigits(trade.Amount, amount, 12);
            if (!r.equals(28, amount)) return -1;
        }
        CardNumberText = r.text(40, 20);
        ReplyReferenceNo = r.text(63, 12);
        ReplyTraceNo = r.text(97, 6);
        ReplyTradeTime = card::TradeTimeWithYear(r.text(103, 10));
        v.CardHolderName.clear();
        return r.resultCode(60);
    }
    v.VoidOrderId = r.text(28, 20);
    CardNumberText = r.text(60, 20);
    ReplyReferenceNo = r.text(83, 12);
    ReplyTraceNo = r.text(117, 6);
    OrigFrontTraceNo = r.text(123, 6);
    ReplyTradeTime = card::TradeTimeWithYear(r.text(129, 10));
    v.CardHolderName = r.text(139, 24);
    takeVoucherTail(link, r, 163);
    return r.resultCode(80);
}

int CardMessages::BalanceQuery() {
    codec::TraceText("BalanceQuery");
    if (!trade.tcp || !trade.tcp->connected()) return -2;
    const card::RequestWipe wipe{trade};
    card::StartRequest(trade, "0016", card::ZeroTerminalField());
    const std::string account = card::Gbk(trade.Account);
    if (account.size() != 15) {
        LocalErrorText = "商户号不等于15位";
        return -3;
    }
    card::Body body;
    body.add(account);
    body.add(link.TerminalNoText, 8);
    body.add(card::OrderField(link.OrderNo));
    if (!card::AddTracks(body, trade)) {
        link.ShowStatus("T13 刷卡数据错误。");
        return -1;
    }
    body.add(link.PinBlock, 8);
    if (link.TerminalGetMac(body.data(), static_cast<int>(body.size())) != 1) return -1;
    body.add(link.MacValue, 8);
    if (!body.commit(trade)) {
        LocalErrorText = "报文过长";
        return -3;
    }
    if (sendtcpdata(trade) <= 0) {
        link.ShowStatus("T14 发送时网络错误");
        return -1;
    }
    link.ShowStatus("正在查询：数据发送中");
    const bool got = waitReply(trade, kTradeWait);
    if (!got) return -2;
    link.ShowStatus("正在查询：数据接收中");
    const Reply r(trade);
    if (trade.ReplyType != 17 || (trade.ReplyStatus == 0 && !r.holds(91))) {
        LocalErrorText = "查询响应命令错误";
        return -3;
    }
    if (trade.ReplyStatus != 0) {
        link.ClearBankSignIn();
        return -1;
    }
    if (!r.equals(0, card::Gbk(trade.TerminalNo.substr(0, 8)))) {
        LocalErrorText = "本地错误：返回非本机终端号";
        return -3;
    }
    if (!r.endsWith(8, 20, link.OrderNo)) {
        LocalErrorText = "本地错误：返回非原盯单号";
        return -3;
    }
    CardNumberText = r.text(28, 20);
    ReplyReferenceNo = r.text(51, 12);
    link.voucher.BalanceText = card::YuanText(r.text(63, 12));
    ReplyTraceNo = r.text(75, 6);
    ReplyTradeTime = card::TradeTimeWithYear(r.text(81, 10));
    return r.resultCode(48);
}

}  // namespace brisko
