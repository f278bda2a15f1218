#include "bankgate/qr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bankgate/frame.h"
#include "bankgate/orders.h"
#include "bankgate/posting.h"
#include "fixed_text.h"
#include "base/json_text.h"
#include "qrpacket/fixed_packet.h"

namespace bankgate {

namespace {

constexpr int kTimeoutSeconds = 30;
constexpr std::size_t kCodeMax = 511;

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
    PutFixed(field, text);
}

bool Has(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

std::string Trimmed(const std::string& s) {
    const char* blanks = " \t\r\n\v\f";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::string WithoutLeadingZeros(const std::string& s) {
    const auto first = s.find_first_not_of('0');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// What one exchange is, and how it ended.
struct Spec {
    const char* payType;
    const char* transType;
    const char* replyType;
    int fields;
    bool query;
    const char* addressTitle;  // null: the address is not logged
    const char* requestTitle;
    const char* replyTitle;
    bool logDecoded;
};

enum class Step { Ok, NoReply, NotJson, RetCode, Conversion, Packet };

struct Outcome {
    Step step = Step::Ok;
    std::string retCode, retMessage;
    std::vector<std::string> f;  // f[1] .. f[n]
    bool signatureOk = false;
};

Outcome Exchange(const Spec& spec, const FixedPacketData& request, const std::string& orderNo) {
    Outcome o;
    const std::string signing = SigningText();
    Json::Value message(Json::objectValue);
    MakeAppHead(spec.transType, message["AppHead"]);
    message["CYInstNo"] = "00000000";
    message["TransDataReq"] = BuildSignedRequest(request, spec.payType, signing);
    message["CYOrderNo"] = orderNo;
    const std::string text = WriteJsonCompact(message);
    const HostContext& sale = CurrentSale();
    if (spec.addressTitle) WriteDailyLog(sale.m_strUrl, spec.addressTitle);
    // The body carries the customer's code: only its size is logged.
    WriteDailyLog(std::to_string(text.size()) + " bytes", spec.requestTitle);
    std::string reply;
    char error[1024] = {};
    (void)PostJson(sale.m_strUrl, text, reply, kTimeoutSeconds, error);
    const std::string answer = AnswerOf(reply, text);
    if (answer.empty()) {
        o.step = Step::NoReply;
        return o;
    }
    WriteDailyLog(answer, spec.replyTitle);
    Json::Value root;
    if (!ParseJsonText(answer, root) || !root.isObject()) {
        o.step = Step::NotJson;
        return o;
    }
    o.retMessage = JsonMemberText(root, "RetMessage");
    if (root.isMember("RetCode") && !root["RetCode"].isNull()) {
        o.retCode = JsonMemberText(root, "RetCode");
        if (o.retCode != "00") {
            o.step = Step::RetCode;
            return o;
        }
    }
    const std::string hex = JsonMemberText(root, "TransDataRsp");
    std::vector<unsigned char> bytes(hex.size() / 2 + 1, 0);
    const int n = HexTextToBin(static_cast<int>(hex.size()), bytes.data(), static_cast<int>(bytes.size()),
                               hex.c_str());
    if (n < static_cast<int>(hex.size() / 2)) {
        o.step = Step::Conversion;
        return o;
    }
    FixedPacketData packet([](const std::string& tag, const std::string& line) { WriteDailyLog(line, tag); });
    packet.SetPacket(std::string(reinterpret_cast<const char*>(bytes.data())));
    if (spec.logDecoded) WriteDailyLog(packet.packet(), "返回TransDataRsp");
    const int check = spec.query ? packet.ParseQueryReply(spec.payType)
                                 : packet.CheckQrReplyPacket(spec.payType, spec.replyType);
    if (check != 0) {
        o.step = Step::Packet;
        return o;
    }
    o.f.assign(spec.fields + 1, std::string());
    for (int i = 1; i <= spec.fields; ++i) {
        int length = 0;
        (void)packet.NextField(o.f[i], length);
    }
    o.signatureOk = ReplySignatureMatches(packet.packet(), signing);
    return o;
}

// A failure of a payment: its code in both code fields.
int Fail(QrSaleResult* r, int code, const std::string& text, const char* title, const char* form = "%d") {
    char digits[16];
    std::snprintf(digits, sizeof digits, form, code);
    Put(r->resultCode, digits);
    Put(r->returnCode, digits);
    Put(r->message, text);
    WriteDailyLog(r->message, title);
    return code;
}

// The failures that the four payments share; false when the exchange got a packet.
bool PaymentFailed(const Outcome& o, QrSaleResult* r, const char* title, int conversionCode,
                   const char* packetText) {
    switch (o.step) {
    case Step::Ok: return false;
    case Step::NoReply: Fail(r, -1, "前置通讯错误 ", title); break;
    case Step::NotJson: Fail(r, -3, "前置返回数据格式错误 ", title); break;
    case Step::RetCode: Fail(r, -4, "前置返回数据错误 ", title); break;
    case Step::Conversion: Fail(r, conversionCode, "前置数据转换错误 ", title); break;
    case Step::Packet: Fail(r, -8, packetText, title); break;
    }
    return true;
}

void Fields(QrSaleResult* r, const std::string& result, const std::string& ret, const std::string& message,
            const char* title) {
    Put(r->resultCode, result);
    Put(r->returnCode, ret);
    Put(r->message, message);
    WriteDailyLog(r->message, title);
}

void LogPacket(const FixedPacketData& p, const std::string& code, const char* title) {
    std::string text = p.packet();
    if (!code.empty()) {
        const auto at = text.find(code);
        if (at != std::string::npos) text.replace(at, code.size(), MaskCode(code));
    }
    WriteDailyLog(text, title);
}

}  // namespace

QrSaleResult& QrResult() {
    static QrSaleResult* r = new QrSaleResult{};
    return *r;
}

std::string MaskCode(const std::string& code) {
    if (code.size() <= 8) return std::string(code.size(), '*');
    return code.substr(0, 4) + std::string(code.size() - 8, '*') + code.substr(code.size() - 4);
}

void WriteQrResultText(const QrSaleResult* r, char* output) {
    if (!r || !output) return;
    char* at = output + std::strlen(output);
    for (const char* field : {r->resultCode, r->returnCode, r->message, r->orderNo, r->replyText}) {
        const std::size_t n = std::strlen(field);
        at += std::sprintf(at, "%04d", static_cast<int>(n));
        std::memcpy(at, field, n);
        at += n;
        *at = 0;
    }
}

int PayWeChatByCustomerCode(std::string amount, std::string code, std::string orderNo, std::string addon,
                            QrSaleResult* r) {
    const char* title = "微信支付";
    orderNo = Trimmed(orderNo);
    FixedPacketData p;
    p.SetPacketType("000200");
    for (const std::string& f : {CurrentSale().m_strMerchNo, orderNo, WithoutLeadingZeros(amount), GetLocalIp(),
                                 std::string("NATIVE"), std::string(), "订单号-" + orderNo, std::string(), code,
                                 std::string("wp50-2"), addon})
        (void)p.AppendField(f);
    LogPacket(p, code, "微信支付报文：");
    const Outcome o = Exchange({"1000", "wx001", "000210", 11, false, "发送地址:", "发送报文内容:",
                                "微信支付接收报文:", true},
                               p, orderNo);
    if (PaymentFailed(o, r, title, -5, "返回报文解析错误 ")) return 0;
    const auto& f = o.f;
    if (!Has(f[1], "00")) {
        Fields(r, f[7], f[1], f[2], title);
        return 0;
    }
    if (!o.signatureOk) return Fail(r, -9, "返回内容校验有误 ", title);
    Fields(r, f[7], f[8], f[9], title);
    return 0;
}

int PayWeChatByShownCode(std::string amount, std::string orderNo, std::string addon, QrSaleResult* r) {
    const char* title = "微信主扫支付";
    orderNo = Trimmed(orderNo);
    FixedPacketData p;
    p.SetPayHeader();
    for (const std::string& f : {CurrentSale().m_strMerchNo, orderNo, WithoutLeadingZeros(amount), GetLocalIp(),
                                 std::string("NATIVE"), std::string(), "订单号-" + orderNo, std::string("AF001123"),
                                 std::string("wp50-2"), addon})
        (void)p.AppendField(f);
    LogPacket(p, "", "微信主扫支付报文：");
    const Outcome o = Exchange({"1000", "wx001", "000110", 11, false, "发送地址:", "发送报文内容:",
                                "微信主扫支付接收报文:", true},
                               p, orderNo);
    if (PaymentFailed(o, r, title, -5, "返回报文解析错误 ")) return 0;
    const auto& f = o.f;
    if (!Has(f[1], "00")) {
        Fields(r, f[7], f[8], f[9], title);
        return 0;
    }
    if (!o.signatureOk) return Fail(r, -9, "返回内容校验有误 ", title);
    Fields(r, f[7], f[8], f[9], title);
    Put(r->orderNo, orderNo);
    Put(r->replyText, f[11]);
    return 0;
}

int PayAlipayByCustomerCode(std::string amount, std::string code, std::string orderNo, std::string addon,
                            QrSaleResult* r) {
    const char* title = "支付宝支付";
    orderNo = Trimmed(orderNo);
    FixedPacketData p;
    p.SetPacketType("000500");
    for (const std::string& f : {CurrentSale().m_strMerchNo, std::string(), orderNo, WithoutLeadingZeros(amount),
                                 code, GetLocalIp(), addon})
        (void)p.AppendField(f);
    LogPacket(p, code, "支付宝被扫支付报文：");
    const Outcome o = Exchange({"2000", "AL001", "000510", 8, false, "发送地址:", "发送报文内容:",
                                "支付宝被扫支付接收报文:", false},
                               p, orderNo);
    if (PaymentFailed(o, r, title, -7, "返回报文解析出错 ")) return 0;
    const auto& f = o.f;
    if (!f[6].empty() && !o.signatureOk) return Fail(r, -8, "返回报文校验有误 ", title);
    Fields(r, f[6], f[6], f[7] + " ", title);
    return 0;
}

int PayAlipayByShownCode(std::string amount, std::string orderNo, std::string addon, QrSaleResult* r) {
    const char* title = "支付宝主扫支付";
    orderNo = Trimmed(orderNo);
    FixedPacketData p;
    p.SetPayHeader();
    for (const std::string& f : {CurrentSale().m_strMerchNo, CurrentSale().m_strElecRequestUrl, orderNo,
                                 WithoutLeadingZeros(amount), GetLocalIp(), "订单号-" + orderNo,
                                 std::string("NATIVE"), std::string(), addon})
        (void)p.AppendField(f);
    LogPacket(p, "", "支付宝主扫支付报文：");
    const Outcome o = Exchange({"2000", "AL001", "000110", 8, false, "发送地址:", "发送报文内容:",
                                "支付宝主扫支付接收报文:", true},
                               p, orderNo);
    if (PaymentFailed(o, r, title, -5, "返回报文解析错误 ")) return 0;
    const auto& f = o.f;
    if (!Has(f[5], "00")) {
        Fields(r, f[5], f[5], f[6], title);
        return 0;
    }
    if (!o.signatureOk) return Fail(r, -9, "返回内容校验有误 ", title);
    Fields(r, f[5], f[5], f[6], title);
    Put(r->orderNo, orderNo);
    Put(r->replyText, f[8]);
    return 0;
}

namespace {

FixedPacketData QueryPacket(const std::string& orderNo) {
    FixedPacketData p;
    p.SetQueryHeader();
    (void)p.AppendField(CurrentSale().m_strMerchNo);
    (void)p.AppendField("");
    (void)p.AppendField(orderNo);
    return p;
}

const char* WeChatState(const std::string& f8, const std::string& f9) {
    if (Has(f8, "SUCCESS") && Has(f9, "支付成功")) return "01";
    static const std::pair<const char*, const char*> states[] = {
        {"REFUND", "02"},  {"NOTPAY", "03"},     {"CLOSED", "04"}, {"REVOKED", "05"},
        {"USERPAYING", "06"}, {"NOPAY", "07"}, {"PAYERROR", "08"},
    };
    for (const auto& s : states)
        if (Has(f8, s.first)) return s.second;
    return "99";
}

}  // namespace

int QueryTradeS(std::string orderNo, QrSaleResult* r) {
    const char* title = "QueryTradeS ";
    const Outcome o = Exchange({"1000", "wx001", "000310", 16, true, nullptr, "微信查询发送报文", "微信查询返回",
                                false},
                               QueryPacket(orderNo), orderNo);
    switch (o.step) {
    case Step::Ok: break;
    case Step::NoReply: return Fail(r, -1, "微信查询 前置通讯错误", title, "%02d");
    case Step::NotJson: return Fail(r, -3, "微信查询 前置返回数据格式错误", title, "%02d");
    case Step::RetCode:
        Fields(r, o.retCode, "-4", o.retMessage, title);
        return -4;
    case Step::Conversion:
        WriteDailyLog("微信查询 前置数据转换错误", "警告");
        return Fail(r, -7, "微信查询 前置数据转换错误", title, "%02d");
    case Step::Packet: return Fail(r, -8, "数据解析出错", title, "%02d");
    }
    const auto& f = o.f;
    if (!Has(f[1], "00")) return Fail(r, -9, "置返回解包失败，失败原因：" + f[2], title, "%02d");
    if (!o.signatureOk) return Fail(r, -8, "MD5校验有误", title, "%02d");
    Fields(r, WeChatState(f[8], f[9]), "00", f[8] + "-" + f[9], title);
    return 0;
}

int QueryTradeSAL(std::string orderNo, QrSaleResult* r) {
    const char* title = "QueryTradeSAL ";
    const Outcome o = Exchange({"2000", "AL001", "000310", 8, true, "发送地址：", "支付宝查询发送报文",
                                "支付宝查询接收报文", false},
                               QueryPacket(orderNo), orderNo);
    switch (o.step) {
    case Step::Ok: break;
    case Step::NoReply: return Fail(r, -1, "支付宝查询 前置通讯错误", title, "%02d");
    case Step::NotJson: return Fail(r, -3, "支付宝查询 前置返回数据格式错误", title, "%02d");
    case Step::RetCode: {
        char code[16];
        std::snprintf(code, sizeof code, "%02d", std::atoi(o.retCode.substr(0, 4).c_str()));
        Fields(r, code, "-4", "支付宝查询失败， " + o.retMessage, title);
        return -4;
    }
    case Step::Conversion:
        WriteDailyLog("支付宝查询 前置数据转换错误", "警告");
        return Fail(r, -7, "支付宝查询 前置数据转换错误", title, "%02d");
    case Step::Packet: return Fail(r, -8, "支付宝查询 解析固定报文头出错", title, "%02d");
    }
    const auto& f = o.f;
    if (!Has(f[1], "00")) return Fail(r, -10, "支付宝查询 前置返回解包失败，失败原因: " + f[2], title, "%02d");
    if (!o.signatureOk) {
        Fields(r, f[1], "-9", "支付宝查询 MD5校验有误", title);
        return -9;
    }
    Fields(r, f[2], "0", f[2], title);
    return 0;
}

namespace {

// An entry failure: the code in both code fields, the output written.
int EntryFail(QrSaleResult& r, char* output, int code, const std::string& text) {
    Fail(&r, code, text, "request ");
    WriteQrResultText(&r, output);
    return code;
}

}  // namespace

int QrSaleEntry(const char* input, char* output, const char* orderNoArg, const char* orderReply) {
    const std::string in = input ? input : "";
    // The customer's code (from position 29) is masked in the log.
    WriteDailyLog(in.size() > 29 ? in.substr(0, 29) + MaskCode(in.substr(29)) : in, "intput");
    QrSaleResult& r = QrResult();
    std::memset(&r, 0, sizeof r);
    if (in.size() < 29) {
        char text[64];
        std::snprintf(text, sizeof text, "入参长度太短,%d ", static_cast<int>(in.size()));
        return EntryFail(r, output, -1, text);
    }
    CurrentSale().m_strMerchNo = in.substr(2, 15);
    const std::string pair = in.substr(0, 2);
    if (pair != "01" && pair != "02" && pair != "03" && pair != "11" && pair != "12" && pair != "13")
        return EntryFail(r, output, -98, "未知操作类型 ");
    const char op = pair[1];
    std::string amount, code, orderNo, addon;
    if (op == '1' || op == '3') amount = in.substr(17, 12);
    if (op == '1') code = in.substr(29, kCodeMax);
    if (op == '2') orderNo = in.substr(17);
    if ((op == '1' || op == '3') && !orderNoArg) {
        const int rc = CreateQrOrder(amount, orderNo, addon);
        if (rc != 0) return EntryFail(r, output, rc, "生成订单失败");
        // The caller knows no other name of an order made here: without it a
        // payment whose answer is lost could not be queried.
        if (op == '1') Put(r.orderNo, Trimmed(orderNo));
    } else if (orderNoArg && orderReply) {
        orderNo = orderNoArg;
        std::string ignored;
        const int rc = ReadOrderReply(orderReply, ignored, addon);
        if (rc != 0) return EntryFail(r, output, rc, "获取订单附加域失败");
    }
    if (pair == "01") PayWeChatByCustomerCode(amount, code, orderNo, addon, &r);
    if (pair == "03") PayWeChatByShownCode(amount, orderNo, addon, &r);
    if (pair == "02") QueryTradeS(orderNo, &r);
    if (pair == "11") PayAlipayByCustomerCode(amount, code, orderNo, addon, &r);
    if (pair == "13") PayAlipayByShownCode(amount, orderNo, addon, &r);
    if (pair == "12") QueryTradeSAL(orderNo, &r);
    WriteDailyLog(r.message, "request ");
    WriteQrResultText(&r, output);
    WriteDailyLog(output ? output : "", "response ");
    return std::atoi(r.returnCode);
}

}  // namespace bankgate
