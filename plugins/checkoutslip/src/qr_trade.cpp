#include "checkoutslip/qr_trade.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/daily_log.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "platform/host_address.h"
#include "platform/registry.h"
#include "qrpacket/fixed_packet.h"

namespace {

const char* Tag(QrWallet w, bool query) {
    if (w == QrWallet::WeChat) return query ? "微信查询" : "微信支付";
    return query ? "支付宝查询" : "支付宝支付";
}

// Tests shorten the wallet exchange's 30 s wait (SUITE_CHECKOUTSLIP_WAIT_SCALE,
// 1 unset) so that an answer after it costs seconds; never below a second.
int WalletWaitSeconds() {
    constexpr int kWait = 30;
    const char* s = std::getenv("SUITE_CHECKOUTSLIP_WAIT_SCALE");
    const double scale = s && *s ? std::atof(s) : 1.0;
    if (!(scale > 0) || scale >= 1) return kWait;
    return std::max(1, static_cast<int>(std::ceil(kWait * scale)));
}

// One signed request and the checked, decoded reply packet.
int Exchange(QrWallet w, const QrTradeInput& in, bool query, const std::vector<std::string>& fields,
             FixedPacketData& reply, std::string& replyText, std::string& error) {
    const char* tag = Tag(w, query);
    FixedPacketData packet([tag](const std::string& t, const std::string& text) { WriteLog(tag, (t + text).c_str()); });
    if (query) packet.SetQueryHeader();
    else packet.SetPayHeader();
    for (const auto& f : fields) (void)packet.AppendField(f);
    const std::string sign = QrSigningText();
    Json::Value msg;
    msg["AppHead"] = FillAppHead(w == QrWallet::WeChat ? "wx001" : "AL001");
    msg["CYInstNo"] = "00000000";
    msg["TransDataReq"] = BuildSignedRequest(packet, WalletPayType(w), sign);
    msg["CYOrderNo"] = in.orderNo;
    const std::string text = WriteJsonCompact(msg);
    std::string answer;
    char httpError[kHttpErrorTextSize] = {};
    if (HttpPostJson(in.url, text, answer, httpError, WalletWaitSeconds()) != 0 || answer.size() <= text.size()) {
        WriteLog(tag, "前置通讯错误");
        return -1;
    }
    Json::Value v;
    if (!ParseJsonText(answer.substr(text.size()), v) || !v.isObject()) {
        WriteLog(tag, "前置返回数据格式错误");
        return -3;
    }
    if (v.isMember("RetCode") && JsonMemberText(v, "RetCode") != "00") {
        error = JsonMemberText(v, "RetMessage").substr(0, 1023);
        return -4;
    }
    std::string hex = JsonMemberText(v, "TransDataRsp");
    if (hex.size() % 2) hex.pop_back();  // a last unpaired digit is not part of the packet
    if (!DecodeReplyText(hex, replyText) || replyText.size() >= kFixedPacketSize) {
        WriteLog(tag, "前置数据转换错误");
        return -7;
    }
    reply.SetPacket(replyText);
    const int check = query ? reply.ParseQueryReply(WalletPayType(w)) : reply.ParsePayReply(WalletPayType(w));
    return check == 0 ? 0 : -8;
}

// Reads `count` fields; an empty one leaves its target as it was.
void ReadFields(FixedPacketData& reply, int count, const std::vector<std::pair<int, std::string*>>& targets) {
    for (int i = 1; i <= count; ++i) {
        std::string text;
        int length = 0;
        if (!reply.NextField(text, length)) continue;
        for (const auto& [index, target] : targets)
            if (index == i) *target = text.substr(0, 1023);
    }
}

bool SignatureOk(QrWallet w, bool query, const std::string& replyText) {
    if (ReplySignatureMatches(replyText, QrSigningText())) return true;
    WriteLog(Tag(w, query), "MD5校验有误");
    return false;
}

}  // namespace

const char* WalletPayType(QrWallet w) {
    return w == QrWallet::WeChat ? "1000" : "2000";
}

std::string AmountToFenText(const std::string& amount) {
    const std::size_t point = amount.find('.');
    if (point == std::string::npos) return {};
    std::string digits = amount.substr(0, point) + amount.substr(point + 1, 2);
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
}

std::string GoodsIdOf(const std::string& orderRequest) {
    const std::size_t at = orderRequest.find("OutGoodsID");
    if (at == std::string::npos || at + 13 > orderRequest.size()) return "AF001123";
    const std::size_t end = orderRequest.find('"', at + 13);
    return orderRequest.substr(at + 13, end == std::string::npos ? std::string::npos : end - at - 13);
}

namespace {
// A value of HKCR\briskoclient, the default when it is missing or empty.
std::string ClientSetting(const char* name, const char* fallback) {
    platform::reg::Key key;
    std::string text;
    if (key.Open(platform::reg::Root::ClassesRoot, "briskoclient") == platform::reg::kSuccess)
        (void)key.QueryString(name, text);
    return text.empty() ? fallback : text;
}
}  // namespace

std::string ClientIpFallback() {
    return ClientSetting("QrClientIp", "192.168.1.100");
}

std::string ClientIpAddress() {
    if (auto ip = platform::HostNameFirstIpv4()) return *ip;
    return ClientIpFallback();
}

std::string QrSigningText() {
    return ClientSetting("QrSignText", "000");
}

int RequestQrCode(QrWallet w, const QrTradeInput& in, QrCodeReply& out) {
    const std::string fen = AmountToFenText(in.amount), ip = ClientIpAddress(), goods = "订单号-" + in.orderNo;
    std::vector<std::string> fields;
    if (w == QrWallet::WeChat)
        fields = {in.merchNo, in.orderNo, fen, ip, "NATIVE", "", goods, GoodsIdOf(in.orderRequest), "wp50-2", ""};
    else
        fields = {in.merchNo, "", in.orderNo, fen, ip, goods, ""};
    FixedPacketData reply;
    std::string text;
    int r = Exchange(w, in, false, fields, reply, text, out.error);
    if (r != 0) return r;
    if (w == QrWallet::WeChat) ReadFields(reply, 11, {{1, &out.resultCode}, {2, &out.message}, {11, &out.codeUrl}});
    else ReadFields(reply, 8, {{5, &out.resultCode}, {6, &out.message}, {8, &out.codeUrl}});
    if (out.resultCode.find("00") == std::string::npos) {
        WriteLog(Tag(w, false), ((w == QrWallet::WeChat ? "微信请求生成二维码 前置返回失败:"
                                                         : "支付宝请求生成二维码 前置返回失败:") +
                                 out.message)
                                    .c_str());
        return -9;
    }
    if (!SignatureOk(w, false, text)) return -8;
    WriteLog(Tag(w, false), out.codeUrl.c_str());
    return 0;
}

int QueryTradeState(QrWallet w, const QrTradeInput& in, TradeStateReply& out) {
    FixedPacketData reply;
    std::string text;
    const int r = Exchange(w, in, true, {in.merchNo, "", in.orderNo}, reply, text, out.error);
    if (r != 0) return r;
    const char* tag = Tag(w, true);
    if (w == QrWallet::WeChat)
        ReadFields(reply, 16,
                   {{1, &out.resultCode}, {2, &out.message}, {5, &out.bizCode}, {7, &out.errorText}, {8, &out.state},
                    {9, &out.stateText}});
    else ReadFields(reply, 8, {{1, &out.resultCode}, {2, &out.message}});
    if (out.resultCode.find("00") == std::string::npos) {
        out.paid = false;
        WriteLog(tag, ((w == QrWallet::WeChat ? "微信查询 前置返回解包失败，失败原因：" : "支付宝查询 前置返回解包失败，失败原因：") +
                       out.message)
                          .c_str());
        return -9;
    }
    if (!SignatureOk(w, true, text)) return -8;
    if (w == QrWallet::Alipay) {
        // A trade the wallet names open or closed was not paid, whatever the result code: taking it as paid
        // would let the goods go unpaid.
        for (const char* open : {"WAIT_BUYER_PAY", "TRADE_CLOSED", "TRADE_NOT_EXIST"})
            if (out.message.find(open) != std::string::npos) {
                out.paid = false;
                WriteLog(tag, ("支付宝查询返回状态:" + out.message).c_str());
                return -10;
            }
        out.paid = true;
        return 0;
    }
    if (out.state.find("SUCCESS") != std::string::npos && out.stateText.find("支付成功") != std::string::npos) {
        out.paid = true;
        return 0;
    }
    WriteLog(tag, ("微信查询返回状态:" + out.stateText).c_str());
    for (const char* open : {"USERPAYING", "PAYERROR", "NOTPAY"})
        if (out.state.find(open) != std::string::npos) {
            out.paid = false;
            return -10;
        }
    if (out.bizCode != "00") {
        out.paid = false;
        WriteLog(tag, ("支付失败，错误码：[" + out.bizCode + "] 错误信息[" + out.errorText + "]").c_str());
        return -11;
    }
    // Open or failed, and any state word not known here: not paid, polling goes on.
    out.paid = false;
    return -10;
}

TradeOutcome OutcomeOf(int r, const TradeStateReply& reply) {
    if (r == 0) return TradeOutcome::Paid;
    if (r == -9 || r == -11) return TradeOutcome::NotPaid;
    if (r != -10 || reply.state.find("USERPAYING") != std::string::npos) return TradeOutcome::Unknown;
    for (const char* word : {"NOTPAY", "PAYERROR"})
        if (reply.state.find(word) != std::string::npos) return TradeOutcome::NotPaid;
    for (const char* word : {"WAIT_BUYER_PAY", "TRADE_CLOSED", "TRADE_NOT_EXIST"})
        if (reply.message.find(word) != std::string::npos) return TradeOutcome::NotPaid;
    return TradeOutcome::Unknown;
}

std::string CustomerCodeRequest(QrWallet w, const std::string& merchNo, const std::string& amount,
                                const std::string& code) {
    std::string merch = merchNo.substr(0, 15);
    merch.insert(0, 15 - merch.size(), '0');
    std::string fen = AmountToFenText(amount).substr(0, 12);
    fen.insert(0, 12 - fen.size(), '0');
    return (w == QrWallet::WeChat ? "01" : "11") + merch + fen + code;
}

int ParseCustomerCodeReply(const char* reply, std::string& result, std::string& detail, std::string& message) {
    if (!reply || !*reply) {
        WriteLog("解析返回的结果", "传入参数有误");
        return -1;
    }
    const std::string text(reply, strnlen(reply, 1024));
    std::string* outputs[] = {&result, &detail, &message};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        if (text.size() - at < 4) {
            WriteLog("解析返回的结果", "传入参数有误");
            return -2 - i;
        }
        const std::string len = text.substr(at, 4);
        int n = 0;
        for (char c : len) {
            if (c < '0' || c > '9') break;
            n = n * 10 + (c - '0');
        }
        if (n > 1023) n = 1023;
        if (n > 0) *outputs[i] = text.substr(at + 4, std::size_t(n));
        at = std::min(text.size(), at + 4 + std::size_t(n));
    }
    return 0;
}

std::string MaskPayCode(const std::string& code) {
    if (code.size() <= 8) return std::string(code.size(), '*');
    return code.substr(0, 4) + std::string(code.size() - 8, '*') + code.substr(code.size() - 4);
}

bool QueryCycle::Tick() {
    --countdown;
    if (cycle <= 8) --total;
    return countdown <= 0;
}

void QueryCycle::NextRound() {
    ++cycle;
    countdown = cycle == 1 ? 12 : cycle <= 4 ? 6 : 10;
}
