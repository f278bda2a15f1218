// The full-encryption sale, void, order query and balance messages: the
// terminal fills and enciphers a template, the reply's cipher is kept for the
// terminal to decipher.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bankcard/card_messages.h"
#include "card_parts.h"

namespace brisko {

using card::Reply;

// What one full-encryption builder writes where; null writes nothing.
struct CardMessages::Texts {
    const char* packFailedLog;
    const char* sentLogBefore;  // 信息
    const char* sentLogAfter;   // 信息
    const char* sendFailedLog;
    const char* doneLog;  // 信息, once the wait ends
    const char* noReplyLog;
    int wrongTypeResult;
    const char* wrongTypeLocal;
    const char* wrongTypeLog;
    const char* statusLog;
    const char* merchantLog;
    const char* terminalLog;
    const char* successLog;  // 信息
};

namespace {

constexpr std::chrono::milliseconds kTradeWait{60000};

void logIf(TerminalLink& link, const char* text, const char* kind = "错误") {
    if (text) link.Log(text, kind);
}

constexpr const char* kLocalTooLong = "报文过长";

}  // namespace

// Type, status, merchant and terminal numbers of a cipher reply, then its cipher.
bool CardMessages::fullEncryptionReplyHead(const Texts& x) {
    const Reply r(trade);
    if (trade.ReplyStatus != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "消费错误：错误码=%d %s", trade.ReplyStatus, trade.ReplyMessage);
        codec::TraceText(text);
        logIf(link, x.statusLog);
        link.ClearBankSignIn16();
        return false;
    }
    if (!r.equals(0, card::Gbk(trade.Account.substr(0, 15)))) {
        codec::TraceText("消费错误：获得商户号不与岑越一致");
        logIf(link, x.merchantLog);
        return false;
    }
    if (!r.equals(15, card::Gbk(trade.TerminalNo.substr(0, 8)))) {
        codec::TraceText("消费错误：获得终端号不等于机具终端号");
        logIf(link, x.terminalLog);
        return false;
    }
    std::memset(ReplyCipher, '1', sizeof ReplyCipher);
    ReplyCipherLength = std::min(r.n - 23, static_cast<int>(sizeof ReplyCipher));
    std::memcpy(ReplyCipher, r.p + 23, static_cast<std::size_t>(ReplyCipherLength));
    return true;
}

int CardMessages::fullEncryptionExchange(const char* type, const std::string& templ, const Texts& x,
                                         int replyType) {
    codec::TraceText("测试加密替换符");
    codec::TraceText(templ.c_str());
    std::uint8_t cipher[1024] = {};
    int declared = 0, cipherLen = 0;
    if (link.TerminalCreatePackEnc(reinterpret_cast<const std::uint8_t*>(templ.data()), static_cast<int>(templ.size()),
                                   &declared, cipher, sizeof cipher, &cipherLen) != 1) {
        logIf(link, x.packFailedLog);
        return -1;
    }
    card::StartRequest(trade, type, card::VersionTerminalField(link, "07"));
    card::Body body;
    body.add(card::Gbk(trade.Account));
    body.add(link.TerminalNoText, 8);
    body.add(cipher, static_cast<std::size_t>(cipherLen));
    if (!body.commit(trade, declared + 88)) {
        LocalErrorText = kLocalTooLong;
        return -3;
    }
    logIf(link, x.sentLogBefore, "信息");
    if (SendPlainHostFrame(trade, cipherLen + 88) <= 0) {
        codec::TraceText("网络错误");
        logIf(link, x.sendFailedLog);
        return -1;
    }
    logIf(link, x.sentLogAfter, "信息");
    const bool got = WaitReply(trade, kTradeWait, [this] { return DecryptHostReply(trade); }) == HostWait::Reply;
    logIf(link, x.doneLog, "信息");
    if (!got) {
        logIf(link, x.noReplyLog);
        return -2;
    }
    codec::TraceText("收到报文总长度");
    codec::TraceValue(trade.ReplyLength);
    // A reply without the two numbers and a cipher is no reply of this type.
    if (trade.ReplyType != replyType || (trade.ReplyStatus == 0 && Reply(trade).n <= 23)) {
        codec::TraceText("消费错误：返回的不是消费响应命令");
        if (x.wrongTypeLocal) LocalErrorText = x.wrongTypeLocal;
        logIf(link, x.wrongTypeLog);
        return x.wrongTypeResult;
    }
    if (!fullEncryptionReplyHead(x)) return -1;
    logIf(link, x.successLog, "信息");
    return 0;
}

int CardMessages::sale_Enc() {
    codec::TraceText("sale_Enc");
    if (!trade.tcp || !trade.tcp->connected()) return -2;
    const std::string account = card::Gbk(trade.Account);
    if (account.size() != 15) {
        LocalErrorText = "商户号出错";
        link.Log("全加密消费错商户号长度不等于15位", "错误");
        codec::TraceText("消费错误：商户号长度不等于15位");
        return -3;
    }
    if (link.OrderNo.size() > 20) {
        link.ShowStatus("T12 订单号格式异常");
        link.Log("全加密消费订单号格式异常", "错误");
        return -1;
    }
    std::string templ = account + "|tr008" + std::string(link.TerminalNoText, 8) + card::TemplateClock() +
                        card::OrderField(link.OrderNo) + "|mn012|t1xxx|t2xxx|t3xxx";
    if (link.IsLargeAmount == 1) {
        char option[6] = {};
        codec::IntToDigits(LargeAmountOption, option, 5);
        templ += option;
        if (link.LargeAmountBit0) templ += "|Z0xxx";
        if (link.LargeAmountBit1) templ += "|Z1xxx";
        if (link.LargeAmountBit2) templ += "|Z2xxx";
    }
    std::string note;
    const card::Note n = card::AdditionalField(cenyue_Note, note);
    if (n != card::Note::Ok) {
        const bool unconvertible = n == card::Note::Unconvertible;
        LocalErrorText = unconvertible ? "附加域数据异常" : "附加域出错";
        link.Log(unconvertible ? "全加密消费附加域数据异常" : "全加密消费附加域出错", "错误");
        codec::TraceText(unconvertible ? "附加域数据转换失败" : "附加域数据过长");
        return -3;
    }
    templ += note;
    if (link.voucher.AltAmountMode) {
        templ += "00000000";
    } else if (cenyue_Mac.size() != 8) {
        LocalErrorText = "岑越Mac出错";
        link.Log("全加密消费岑越Mac出错", "错误");
        codec::TraceText("消费错误:岑越mac不等于8位");
        return -3;
    } else {
        templ += cenyue_Mac;
    }
    templ += "|pb008";
    static constexpr Texts x{nullptr,
                             nullptr,
                             nullptr,
                             "网络错误",
                             "全加密消费接收报文完成",
                             "全加密消费银行没有返回信息",
                             -3,
                             "返回非消费指令",
                             "全加密消费返回非消费指令",
                             nullptr,
                             "全加密消费获得商户号不与岑越一致",
                             "全加密消费获得终端号不等于机具终端号",
                             "全加密消费交易成功"};
    return fullEncryptionExchange(link.IsLargeAmount == 1 ? "0120" : "0112", templ, x, 113);
}

int CardMessages::VoidSaleEnc() {
    codec::TraceText("sale_Enc");
    if (!trade.tcp || !trade.tcp->connected()) return -2;
    const std::string account = card::Gbk(trade.Account);
    if (account.size() != 15) {
        codec::TraceText("消费错误：商户号长度不等于15位");
        link.Log("商户号长度不等于15位", "错误");
        return -1;
    }
    if (link.OrderNo.size() > 20) {
        link.ShowStatus("T12 订单号格式异常");
        link.Log("订单号格式异常", "错误");
        return -1;
    }
    std::string templ = account + "|tr008" + std::string(link.TerminalNoText, 8) + card::TemplateClock() +
                        card::OrderField(link.OrderNo) + card::OrderField(link.v_OrderNo) +
                        "|mn012|t1xxx|t2xxx|t3xxx";
    std::string note;
    const card::Note n = card::AdditionalField(cenyue_Note, note);
    if (n != card::Note::Ok) {
        const char* text = n == card::Note::Unconvertible ? "附加域数据转换失败" : "附加域数据过长";
        codec::TraceText(text);
        link.Log(text, "错误");
        return -1;
    }
    // Needed in the alternative-amount mode too.
    if (cenyue_Mac.size() != 8) {
        codec::TraceText("消费错误:岑越mac不等于8位");
        link.Log("消费错误:岑越mac不等于8位", "错误");
        return -1;
    }
    templ += note + cenyue_Mac + "|pb008";
    static constexpr Texts x{"加密替换符出错",
                             "全加密消费撤消报文发送",
                             nullptr,
                             "网络错误",
                             "全加密消费撤消报文接收完成",
                             nullptr,
                             -1,
                             nullptr,
                             "返回的不是消费响应命令",
                             nullptr,
                             "获得商户号不与岑越一致",
                             "获得终端号不等于机具终端号",
                             nullptr};
    return fullEncryptionExchange("0118", templ, x, 119);
}

int CardMessages::BalanceQueryEnc() {
    codec::TraceText("queryye_Enc");
    if (!trade.tcp || !trade.tcp->connected()) return -2;
    const std::string account = card::Gbk(trade.Account);
    if (account.size() != 15) {
        codec::TraceText("查询余额错误：商户号长度不等于15位");
        return -1;
    }
    if (cenyue_Mac.size() != 8) {
        codec::TraceText("消费错误:岑越mac不等于8位");
        LocalErrorText = "岑越Mac出错";
        return -3;
    }
    const std::string templ = account + "|tr008" + std::string(link.TerminalNoText, 8) + card::TemplateClock() +
                              card::OrderField(link.OrderNo) + cenyue_Mac + "|t2xxx|t3xxx|pb008";
    codec::TraceText("测试长度");
    codec::TraceValue(static_cast<long>(templ.size()));
    static constexpr Texts x{nullptr,
                             nullptr,
                             "向前置报文发送",
                             nullptr,
                             "接收完成",
                             nullptr,
                             -1,
                             nullptr,
                             "查询余额错误：返回的不是查询余额响应命令",
                             "查询余额错误",
                             "消费错误：获得商户号不与岑越一致",
                             "消费错误：获得终端号不等于机具终端号",
                             nullptr};
    const int r = fullEncryptionExchange("0116", templ, x, 117);
    if (r == 0) codec::TraceText("queryye_Enc:成功返回");
    return r;
}

int CardMessages::doreprint_Enc() {
    codec::TraceText("订单查询");
    if (!trade.tcp || !trade.tcp->connected()) return -1;
    const std::string account = card::Gbk(trade.Account);
    if (account.size() != 15) {
        codec::TraceText("消费错误：商户号长度不等于15位");
        return -1;
    }
    if (cenyue_Mac.size() != 8) {
        codec::TraceText("消费错误:岑越mac不等于8位");
        LocalErrorText = "岑越Mac出错";
        return -3;
    }
    card::StartRequest(trade, "0114", card::VersionTerminalField(link, "07"));
    card::Body body;
    body.add(link.TerminalNoText, 8);
    body.add(account);
    body.add(card::OrderField(link.OrderNo));
    body.add(cenyue_Mac);
    if (!body.commit(trade)) return -1;
    codec::TraceText("检查查询发送");
    if (sendtcpdata(trade) <= 0) return -1;
    if (WaitReply(trade, std::chrono::milliseconds(trade.WaitTimeout), [this] { return DecryptHostReply(trade); }) !=
        HostWait::Reply) {
        codec::TraceText("查询错误：没有收到消息");
        return -1;
    }
    codec::TraceText("检查查询返回");
    if (trade.ReplyType != 115 || (trade.ReplyStatus == 0 && Reply(trade).n <= 23)) {
        char text[80];
        std::snprintf(text, sizeof text, "查询错误：返回的不是查询响应命令=%d", trade.ReplyType);
        codec::TraceText(text);
        return -1;
    }
    static constexpr Texts x{};
    if (!fullEncryptionReplyHead(x)) return -1;
    codec::TraceText("doreprint_Enc:检查密文长度");
    codec::TraceValue(ReplyCipherLength);
    return 0;
}

}  // namespace brisko
