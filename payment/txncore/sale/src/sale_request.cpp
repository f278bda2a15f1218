#include "sale/sale_request.h"

#include <cstring>

#include "sale/card_packet.h"
#include "sale/response_texts.h"
#include "sale/sign_in.h"

namespace txncore::sale {

namespace {

enum class Form { Plain, Ic, Enc };

// The reply fields of the plain and IC forms: the last byte each one reads.
constexpr std::size_t kPlainReplyEnd = 308;
constexpr std::size_t kIcReplyFixedEnd = 314;

// What the last sale posting of this thread returned: -1 and -20 mean nothing
// left this machine.
thread_local int g_lastPost = kPostOk;
// The last sale posting went out and its answer could not be read (an envelope
// that does not open, a text that is not JSON): the host may have charged.
thread_local bool g_unreadReply = false;

int PostAndCheck(Form form, SaleHost& host, TxnOrderRecord& order, SaleContext& ctx,
                 const std::string& serial, const std::string& merch, const std::string& json,
                 std::string& packet) {
    const bool enc = form == Form::Enc;
    const PadApi& pad = host.pad();
    host.progress("正在发送消费请求,请稍候...");
    host.log(enc ? "全加密消费请求发送开始" : "消费请求发送开始", "信息");
    std::string reply;
    const std::string body = enc ? json : host.sealEnvelope(json);
    const int posted = host.post(kSalePostSeconds, order.frontEndUrl, body, reply);
    g_lastPost = posted;
    g_unreadReply = false;
    host.log(enc ? "全加密消费请求发送结束" : "消费请求发送结束", "信息");
    host.progress("消费数据接收并解析...");
    if (posted != kPostOk) {
        if (enc) {
            ctx.ErrorText = "T14 网络错误误";
            host.log("前置返回通讯错误", "警告");
        } else {
            ctx.ErrorText = "T14 网络错误";
            if (pad.sendtip) pad.sendtip(5, "前置通讯错误", "  ", "  ", "  ");
        }
        return -2;
    }
    std::string text = reply;
    if (!enc) {
        const int opened = host.openEnvelope(reply, text);
        if (opened != 1) {
            // Said, so that the caller is not left with a failure without a text.
            if (ctx.ErrorText.empty()) ctx.ErrorText = "消费,前置返回数据格式错误";
            g_unreadReply = true;
            return opened < 0 ? opened : -3;
        }
    }
    const auto v = ParseJson(text);
    if (!v) {
        g_unreadReply = true;
        ctx.ErrorText = "消费,前置返回数据格式错误";
        if (enc) host.log("前置返回数据格式错误", "警告");
        return -3;
    }
    if (const auto t = RetCodeRefusal(*v, "消费异常：")) {
        ctx.ErrorText = *t;
        return -4;
    }
    if (MemberOrEmpty((*v)["AppHead"], "SerialNo") != serial) {
        ctx.ErrorText = "消费,前置返回流水错误";
        if (enc) host.log("前置返回流水号错误", "警告");
        return -6;
    }
    if (MemberOrEmpty(*v, "CYInstNo") != order.institutionNo) {
        ctx.ErrorText = "消费,前置返回机构号错误";
        if (enc) host.log("前置返回机构号错误", "警告");
        return -4;
    }
    if (MemberOrEmpty(*v, "CYMerchNo") != merch) {
        ctx.ErrorText = "前置返回商户号错误";
        if (enc) host.log("前置返回商户号错误", "警告");
        return -5;
    }
    const auto rsp = FromHex(MemberOrEmpty(*v, "TransDataRsp"));
    if (!rsp) {
        ctx.ErrorText = "消费,交易前置数据转换错误";
        if (enc) host.log("前置数据转换错误", "警告");
        return -7;
    }
    packet = *rsp;
    if (CheckLengthPrefix(reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size()) != 1 ||
        packet.size() < 69) {
        ctx.ErrorText = "消费,交易前置返回报文长度错误";
        return enc ? -10 : -12;
    }
    return 1;
}

std::string AdditionalData(const TxnOrderRecord& order, SaleContext& ctx, bool enc, int& error) {
    error = 0;
    if (order.additionalField.empty()) return {};
    std::string gbk =
        order.additionalField.size() < 1024 ? WideToGbkText(order.additionalField) : std::string();
    if (gbk.empty() || gbk.size() > 1023) {
        ctx.ErrorText = "T33 附加域数据转换失败";
        error = -3;
    } else if (gbk.size() > 999) {
        ctx.ErrorText = enc ? "T34 附加域出错" : "T34 附加域数据过长";
        error = -3;
    }
    return gbk;
}

int PlainOrIc(Form form, SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx) {
    g_lastPost = kPostOk;  // nothing sent yet by this request
    g_unreadReply = false;
    const bool ic = form == Form::Ic;
    host.log(ic ? "ic卡消费开始" : "消费开始", "信息");
    const std::string serial = host.nextSerialNo();
    const bool large = ctx.customFlag != 0;
    const char* code = ic ? (large ? "0028" : "0026") : (large ? "0024" : "0019");
    const std::string merch = WideToGbkText(order.merchantNo);
    if (merch.size() != 15) return -1;
    const std::string orderGbk = WideToGbkText(order.orderNo);
    host.log("订单号:" + orderGbk, "信息");
    const std::string amount = AmountDigits(order.amount);
    host.log("金额：" + amount, "信息");

    std::string body = merch;
    body.append(id.terminalNo, 8);
    body += OrderField20(orderGbk) + amount;
    if (ctx.track3.empty()) ctx.track3 = "000";
    if (ctx.track1.empty()) ctx.track1 = "00";
    body += ctx.track2 + ctx.track3 + ctx.track1;
    const int customLen = std::max(0, std::min<int>(ctx.customLength, sizeof ctx.customData));
    body.append(reinterpret_cast<const char*>(ctx.customData), static_cast<std::size_t>(customLen));
    if (ic) {
        if (ctx.icDataLength < 0 || ctx.icDataLength > 999) {
            ctx.ErrorText = "T35 IC卡数据过长";
            return -3;
        }
        body.append(reinterpret_cast<const char*>(ctx.icHead), 3);
        body += Digits(static_cast<std::uint64_t>(ctx.icDataLength), 3);
        body.append(reinterpret_cast<const char*>(ctx.icData), static_cast<std::size_t>(ctx.icDataLength));
    }
    int err = 0;
    const std::string extra = AdditionalData(order, ctx, false, err);
    if (err) return err;
    if (extra.empty())
        body.append(3, '\0');
    else
        body += Digits(extra.size(), 3) + extra;
    body.append(reinterpret_cast<const char*>(ctx.pinBlock), 8);

    const PadApi& pad = host.pad();
    host.sleepMs(300);
    std::string packet = MacedCardPacket(host, id, ctx, body, body.size(), code);

    Json::Value req =
        CardRequest(host, "3001", serial, {order.institutionNo, packet, merch, orderGbk, amount, TermNo(id)});
    req["AppHead"]["UserNmae"] = order.userName;
    explicit_bzero(packet.data(), packet.size());
    std::string json = WriteJson(req);
    req["TransDataReq"] = "";

    std::string p;
    const int checked = PostAndCheck(form, host, order, ctx, serial, merch, json, p);
    explicit_bzero(json.data(), json.size());
    if (checked != 1) return checked;

    const std::string want = ic ? (large ? "0029" : "0027") : "0020";
    if (p.substr(32, 4) != want) {
        ctx.ErrorText = "消费，交易前置返回报文类型出错";
        return -11;
    }
    if (p.substr(50, 3) != "000") {
        CopySlice(ctx.HostAnswerCode, p, 50, 3);
        CopySlice(ctx.HostAnswerText, p, 53, 16);
        ctx.ErrorText = "消费,交易前置返回错误：" + p.substr(53, 16);
        ClearBankSignIn(host);
        if (pad.sendtip) pad.sendtip(5, p.substr(53, 16).c_str(), " ", "  ", "  ");
        return -12;
    }
    // Every field read below must be inside the reply.
    std::size_t need = kPlainReplyEnd;
    std::size_t chip = 0;
    if (ic) {
        need = kIcReplyFixedEnd;
        if (p.size() >= need) chip = static_cast<std::size_t>(std::atoi(p.substr(311, 3).c_str()));
        need += chip;
    }
    if (p.size() < need || chip > sizeof ctx.icData) {
        ctx.ErrorText = "消费,交易前置返回报文长度错误";
        return -12;
    }
    const std::string echo = p.substr(77, 20);
    if (orderGbk.size() > 20 || echo.compare(20 - orderGbk.size(), orderGbk.size(), orderGbk) != 0) {
        ctx.ErrorText = "T12 消费，返回非当前订单号";
        return -13;
    }
    if (p.substr(97, 12) != amount) {
        ctx.ErrorText = "T01 消费，返回金额错误";
        return -14;
    }
    CopySlice(ctx.outOrderNo, p, 77, 20);
    CopySlice(ctx.cupAmount, p, 97, 12);
    CopySlice(ctx.cupCardNo, p, 109, 20);
    CopySlice(ctx.StepCode, p, 129, 3);
    if (p.substr(129, 3) != "000") {
        char text[512] = {};
        if (BankRespText(p.data() + 129, 3, text) == kSignInAgain) ClearBankSignIn(host);
        ctx.ErrorText = text;
        return -15;
    }
    CopySlice(ctx.cupRefNo, p, 132, 12);
    CopySlice(ctx.cupBank1, p, 144, 11);
    CopySlice(ctx.cupBank2, p, 155, 11);
    CopySlice(ctx.cupTermSerial, p, 166, 6);
    const platform::CalendarTime now = host.localNow();
    CopyFixed(ctx.cupTime, Digits(now.year % 100, 2) + p.substr(172, 10));
    CopySlice(ctx.cupUserName, p, 182, 24);
    CopySlice(ctx.cupTermNo, p, 206, 8);
    CopySlice(ctx.cupMerchNo, p, 214, 15);
    CopySlice(ctx.cupAuth, p, 229, 6);
    CopyFixed(ctx.cupCardExpDate, TrimmedField(p, 235, 7));
    CopySlice(ctx.cupExtra, p, 242, 6);
    CopyFixed(ctx.cupIssueInst, TrimmedField(p, 248, 30));
    CopyFixed(ctx.cupRecvInst, TrimmedField(p, 278, 30));
    if (ic) {
        std::memcpy(ctx.icHead, p.data() + 308, 3);
        ctx.icDataLength = static_cast<std::int32_t>(chip);
        std::memcpy(ctx.icData, p.data() + 314, chip);
    }
    FillSaleOrderState(ctx);
    host.log("消费结束", "信息");
    return 1;
}

}  // namespace

void FillSaleOrderState(SaleContext& ctx, const char* kind) {
    CopyFixed(ctx.TransStatus, "00");
    CopyFixed(ctx.PaymentType, "银行卡");
    CopyFixed(ctx.TransKind, kind);
    CopyFixed(ctx.PayChannel, "POS");
}

bool SaleOutcomeUnknown(int result) {
    // A refused connection or no client at all sent nothing: the card is not charged.
    if (result == 1) return false;
    return g_unreadReply || (result == -2 && g_lastPost != -1 && g_lastPost != -20);
}

int SendSaleRequest(SaleHost& h, TxnOrderRecord& o, const TermIdentityEx& id, SaleContext& c) {
    return PlainOrIc(Form::Plain, h, o, id, c);
}

int SendSaleRequest_IC(SaleHost& h, TxnOrderRecord& o, const TermIdentityEx& id, SaleContext& c) {
    return PlainOrIc(Form::Ic, h, o, id, c);
}

int SendSaleRequest_Enc(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx) {
    g_lastPost = kPostOk;  // nothing sent yet by this request
    g_unreadReply = false;
    host.log("全加密消费请求开始", "信息");
    const std::string serial = host.nextSerialNo();
    const bool large = ctx.customFlag != 0;
    const std::string merch = WideToGbkText(order.merchantNo);
    if (merch.size() != 15) return -1;
    const std::string order20 = OrderField20(WideToGbkText(order.orderNo));
    const platform::CalendarTime now = host.localNow();
    std::string templ = merch + "|tr008";
    templ.append(id.terminalNo, 8);
    templ += Digits(now.month, 2) + Digits(now.day, 2) + Digits(now.hour, 2) + Digits(now.minute, 2) +
             Digits(now.second, 2);
    templ += Digits(host.tickCount() / 1000, 24).substr(18);
    templ += order20 + "|mn012|t1xxx|t2xxx|t3xxx";
    host.log("订单号:" + order20, "信息");
    const int customLen = std::max(0, std::min<int>(ctx.customLength, sizeof ctx.customData));
    templ.append(reinterpret_cast<const char*>(ctx.customData), static_cast<std::size_t>(customLen));
    int err = 0;
    const std::string extra = AdditionalData(order, ctx, true, err);
    if (err) return err;
    templ += Digits(extra.size(), 3) + extra;
    if (!extra.empty()) host.log("附加数据：" + extra, "信息");
    const std::string mac = WideToGbkText(order.macText);
    if (mac.size() != 8) {
        ctx.ErrorText = "T32 岑越Mac出错";
        return -3;
    }
    templ += mac + "|pb008";
    const PadApi& pad = host.pad();
    std::vector<unsigned char> package(2048);
    int declared = 0, length = 0;
    if (!pad.sendCreatePack_Enc ||
        pad.sendCreatePack_Enc(reinterpret_cast<const unsigned char*>(templ.data()),
                               static_cast<int>(templ.size()), &declared, package.data(), &length) != 1)
        return -16;
    if (length < 0 || length > 1024 || declared < 0 || declared > 9999 - 88)
        return -16;  // past the order record's buffer
    std::string body = merch;
    body.append(id.terminalNo, 8);
    body.append(reinterpret_cast<const char*>(package.data()), static_cast<std::size_t>(length));
    std::string packet = Digits(static_cast<std::uint64_t>(88 + length), 4) +
                         CardHeader(88 + declared, host.tickCount(), large ? "0120" : "0112", "06", id, now) +
                         body;
    const Json::Value req = CardRequest(host, "3001", serial,
                                        {order.institutionNo, packet, merch, WideToGbkText(order.orderNo),
                                         AmountDigits(order.amount), TermNo(id)});
    std::string p;
    const int checked = PostAndCheck(Form::Enc, host, order, ctx, serial, merch, WriteJson(req), p);
    if (checked != 1) return checked;
    if (p.substr(32, 4) != "0113") {
        ctx.ErrorText = "消费，交易前置返回报文类型出错";
        return -11;
    }
    if (p.substr(50, 3) != "000") {
        std::memset(ctx.HostAnswerCode, 0, sizeof ctx.HostAnswerCode);
        std::memset(ctx.HostAnswerText, 0, sizeof ctx.HostAnswerText);
        CopySlice(ctx.HostAnswerCode, p, 50, 3);
        CopySlice(ctx.HostAnswerText, p, 53, 16);
        ctx.ErrorText = "消费,交易前置返回错误：" + p.substr(53, 16);
        ClearBankSignIn16(host);
        return -12;
    }
    const int pkgLen = std::atoi(p.substr(0, 4).c_str()) - 88;
    const int decLen = std::atoi(p.substr(4, 4).c_str()) - 88;
    if (pkgLen < 0 || p.size() < 92 + static_cast<std::size_t>(pkgLen) ||
        pkgLen > static_cast<int>(sizeof order.encPrintData)) {
        ctx.ErrorText = "消费,交易前置返回报文长度错误";
        return -10;
    }
    std::memset(order.encPrintData, 0, sizeof order.encPrintData);
    std::memcpy(order.encPrintData, p.data() + 92, static_cast<std::size_t>(pkgLen));
    order.encPrintLength = pkgLen;
    order.decPrintLength = decLen;
    return 1;
}

}  // namespace txncore::sale
