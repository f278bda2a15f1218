// The dial-up terminal's front-end messages and the print-status upload.
#include <cstring>

#include "bankcard/card_messages.h"
#include "card_parts.h"
#include "hostlink/ter_params.h"

namespace brisko {

using card::Reply;

namespace {

constexpr std::chrono::milliseconds kTradeWait{60000};

// Slots of the dial-up record the messages carry.
enum Slot {
    kMerchantNo = 0,
    kTerminalNo = 1,
    kField60 = 2,
    kField90 = 3,
    kField120 = 4,
    kTerminalType = 6,
    kField215 = 7,
    kRespCode = 8,
    kOrderNo = 9,
    kOrigOrderNo = 10,
    kAmount = 11,
    kItem1 = 12,
    kField455 = 15,
    kField485 = 16,
    kField515 = 17,
};

std::string slotText(const DialTradeRecord& d, int slot, std::size_t n) { return std::string(d.slot(slot), n); }

void addSlot(card::Body& b, const DialTradeRecord& d, int slot, std::size_t n) { b.add(d.slot(slot), n); }

struct SlotPart {
    int slot;
    std::size_t width;
};
// The result notice's fields after the merchant number, and the registration's.
constexpr SlotPart kNoticeSlots[] = {{kMerchantNo, 15}, {kTerminalNo, 8}, {kField215, 10}, {kRespCode, 2},
                                     {kOrderNo, 20},    {kOrigOrderNo, 20}, {kAmount, 12}, {kField90, 6},
                                     {kField120, 6},    {kItem1, 6},      {kItem1 + 1, 6}, {kItem1 + 2, 6},
                                     {kField455, 4},    {kField485, 12},  {kField515, 20}};
constexpr SlotPart kRegistrationSlots[] = {{kMerchantNo, 15}, {kTerminalNo, 8}, {kField215, 10}, {kRespCode, 2},
                                           {kOrderNo, 20},    {kAmount, 12},    {kField90, 6},   {kItem1, 6},
                                           {kItem1 + 1, 6},   {kItem1 + 2, 6},  {kField455, 4},  {kField485, 12},
                                           {kField515, 20}};

template <std::size_t N>
void addSlots(card::Body& b, const DialTradeRecord& d, const SlotPart (&parts)[N]) {
    for (const SlotPart& p : parts) addSlot(b, d, p.slot, p.width);
}

bool waitReply(TradeState& t) {
    return WaitReply(t, kTradeWait, [&t] { return DecryptHostReply(t); }) == HostWait::Reply;
}

}  // namespace

int CardMessages::sale_dpos() {
    codec::TraceText("拨号机具交易模式sale_dpos");
    if (!trade.tcp || !trade.tcp->connected()) return -1;
    link.ShowStatus("开始请求交易");
    card::StartRequest(trade, "0101", card::VersionTerminalField(link, "01"));
    const std::string account = card::Gbk(trade.Account);
    if (account.size() != 15) {
        link.ShowStatus("T12 本地错误：商户号错误 ");
        link.Log("本地错误：商户号错误", "错误");
        return -4;
    }
    if (link.OrderNo.size() > 20) {
        link.ShowStatus("T12 订单号格式异常");
        return -1;
    }
    const bool isVoid = link.voucher.TradeType == 14;
    const DialTradeRecord& d = link.dial;
    const std::string order = card::OrderField(link.OrderNo);
    const std::string orig = card::OrderField(link.v_OrderNo, isVoid ? '0' : ' ');
    card::Body body;
    body.add(account);
    addSlot(body, d, kMerchantNo, 15);
    addSlot(body, d, kTerminalNo, 8);
    body.add(isVoid ? "0001" : "0000");
    body.add(order);
    body.add(orig);
    body.digits(trade.Amount, 12);
    std::string note;
    const card::Note n = card::AdditionalField(cenyue_Note, note);
    if (n != card::Note::Ok) {
        link.ShowStatus(n == card::Note::Unconvertible ? "T33 本地错误：附加域数据转换失败"
                                                       : "T34 本地错误：附加域数据过长");
        return -4;
    }
    body.add(note);
    addSlot(body, d, kField60, 4);
    addSlot(body, d, kField90, 6);
    addSlot(body, d, kTerminalType, 4);
    link.dial.Store(kOrigOrderNo, orig.data(), orig.size());
    if (!body.commit(trade)) {
        LocalErrorText = "报文过长";
        return -4;
    }
    if (!link.Pause(300)) return -1;
    link.ShowStatus("请求数据发送中");
    if (sendtcpdata(trade) <= 0) {
        link.ShowStatus("T14 本地错误：网络异常");
        return -4;
    }
    link.ShowStatus("请求数据接收中");
    if (!waitReply(trade)) {
        link.ShowStatus("T35 系统停止交易，交易终止");
        return -1;
    }
    link.ShowStatus("数据解析中");
    const Reply r(trade);
    if (trade.ReplyType != 102 || (trade.ReplyStatus == 0 && !r.holds(74))) {
        link.ShowStatus("T15 本地错误：返回消费响应错误");
        return -4;
    }
    if (trade.ReplyStatus != 0) return -1;
    if (r.equals(66, "00000002")) {
        link.ShowStatus("T36 交易失败：系统拒绝交易");
        return -4;
    }
    if (!r.equals(0, account)) {
        link.ShowStatus("T12 本地错误：返回非原商户号");
        return -4;
    }
    if (!r.equals(46, order)) {
        link.ShowStatus("T12 本地错误：返回非原订单号");
        return -4;
    }
    if (!r.equals(23, slotText(d, kMerchantNo, 15)) || !r.equals(38, slotText(d, kTerminalNo, 8)) ||
        !r.equals(66, "00000001"))
        return -1;
    std::memcpy(link.DialTradePermit, r.p + 15, 8);
    link.ShowStatus("T37 交易开始：获取许可成功");
    return 0;
}

int CardMessages::NotifyDialTradeResult() {
    if (!trade.tcp || !trade.tcp->connected()) return -1;
    card::StartRequest(trade, "0103", card::ZeroTerminalField());
    const std::string account = card::Gbk(trade.Account);
    if (account.size() != 15) {
        link.Log("商户号错", "错误");
        return -2;
    }
    const DialTradeRecord& d = link.dial;
    card::Body body;
    body.add(account);
    addSlots(body, d, kNoticeSlots);
    if (!body.commit(trade) || sendtcpdata(trade) <= 0) {
        link.Log("网络错误", "错误");
        return -1;
    }
    (void)link.Pause(2000);
    return 0;
}

int CardMessages::UploadQsyTrade() {
    if (!trade.tcp || !trade.tcp->connected()) return -1;
    card::StartRequest(trade, "0105", card::ZeroTerminalField());
    const std::string account = card::Gbk(trade.Account);
    if (account.size() != 15) {
        link.Log("商户号错误", "错误");
        return -2;
    }
    const DialTradeRecord& d = link.dial;
    card::Body body;
    body.add(account);
    addSlots(body, d, kRegistrationSlots);
    std::string note;
    const card::Note n = card::AdditionalField(cenyue_Note, note);
    if (n != card::Note::Ok) {
        LocalErrorText = n == card::Note::Unconvertible ? "附加域数据转换失败" : "附加域数据过长";
        link.Log(LocalErrorText.c_str(), "错误");
        return -3;
    }
    body.add(note);
    if (!body.commit(trade)) {
        LocalErrorText = "报文过长";
        return -3;
    }
    if (sendtcpdata(trade) <= 0) {
        link.Log("本地错误：网络异常", "错误");
        link.ShowStatus("T29 本地错误：网络异常");
        return -4;
    }
    link.ShowStatus("请求数据接收中");
    if (!waitReply(trade)) {
        link.Log("系统停止交易，交易终止", "错误");
        link.ShowStatus("T35 系统停止交易，交易终止");
        return -1;
    }
    link.ShowStatus("数据解析中");
    const Reply r(trade);
    if (trade.ReplyType != 106 || (trade.ReplyStatus == 0 && !r.holds(66))) {
        link.ShowStatus("T12 本地错误：类型码错误");
        link.Log("本地错误：类型码错误", "错误");
        return -4;
    }
    if (trade.ReplyStatus != 0) {
        link.Log("登记错误：错误码", "错误");
        return -1;
    }
    if (r.equals(58, "00000002")) {
        link.ShowStatus("T26 登记交易失败");
        link.Log("登记交易失败", "错误");
        return -4;
    }
    if (!r.equals(0, account)) {
        link.Log("本地错误：返回非原商户号", "错误");
        link.ShowStatus("T12 本地错误：返回非原商户号");
        return -4;
    }
    const std::string order = slotText(d, kOrderNo, 20);
    if (!r.equals(38, order)) {
        link.ShowStatus("本地错误：返回非原订单号");
        link.Log("T12 本地错误：返回非原订单号", "错误");
        return -4;
    }
    if (!r.equals(15, slotText(d, kMerchantNo, 15)) || !r.equals(58, "00000001")) return -1;
    std::memcpy(link.DialTradePermit, r.p + 15, 8);
    link.ShowStatus("交易上传成功");
    link.Log("交易上传成功", "信息");
    return 1;
}

void CardMessages::UploadPrintStatus(int status) {
    if (link.OldSaleForm == 1 || !trade.tcp) return;
    CHostSocket& s = *trade.tcp;
    if (!s.connected()) {
        const std::string address = s.address();
        if (address.empty() || !s.doconnect(address.c_str(), s.port())) return;
    }
    card::StartRequest(trade, "0018", card::ZeroTerminalField());
    card::Body body;
    std::string account = card::Gbk(trade.Account).substr(0, 15);
    account.resize(15, ' ');
    body.add(account);
    body.add(link.TerminalNoText, 8);
    body.add(card::OrderField(link.OrderNo));
    body.digits(trade.Amount, 12);
    char now[15] = {};
    FormatRequestTime(now);
    body.add(now, 14);
    char digits[5] = {};
    codec::IntToDigits(status, digits, 4);
    body.add(digits, 4);
    LogToStore(trade.store, digits, "打印信息");
    if (link.EncryptMode == 0) {
        if (link.TerminalGetMacForPrint(body.data(), static_cast<int>(body.size())) != 1)
            std::memcpy(link.MacValue, "00000000", 8);
        body.add(link.MacValue, 8);
    }
    if (!body.commit(trade)) return;
    // Bytes left from earlier never count as the answer: the client starts
    // empty, and the answer is a whole frame, taken out when it has come.
    const auto wholeFrame = [&s]() -> int {
        if (s.received() < 4) return 0;
        const int n = codec::DigitsToIntSkipSpaces(reinterpret_cast<const char*>(s.data()), 4);
        const std::size_t whole = static_cast<std::size_t>(n) + 4;
        if (n <= 0 || whole > CHostSocket::kCapacity) {
            s.take(s.received());
            return -1;
        }
        if (s.received() < whole) return 0;
        s.take(whole);
        return 1;
    };
    for (int k = 1; k <= 3; ++k) {
        s.take(s.received());
        if (sendtcpdata(trade) <= 0) continue;
        // 30 x k polls 100 ms apart: a fixed count, scaled like the pauses.
        const HostWait w = WaitReply(trade, std::chrono::milliseconds(ScaledTerminalMs(3000u * unsigned(k))), [&s, &wholeFrame]() -> int {
            if (const int r = wholeFrame(); r != 0) return r;
            if (s.dodatarecv() < 0) return -1;
            return wholeFrame();
        });
        if (w == HostWait::Reply) {
            link.ShowStatus("打印状态上送成功");
            return;
        }
        if (w == HostWait::Stopped) return;
    }
}

}  // namespace brisko
