#include "sale/void_flow.h"

#include <cstring>
#include <memory>
#include <vector>

#include "codec/conversions.h"
#include "sale/card_flow.h"
#include "sale/card_packet.h"
#include "sale/card_steps.h"
#include "sale/order_notify.h"
#include "sale/sale_request.h"
#include "sale/sign_in.h"
#include "sale/voucher.h"

namespace txncore::sale {

namespace {

// The last void posting of this thread went out and got no readable answer:
// the host may have voided the sale.
thread_local bool g_voidUnanswered = false;

std::string Order20(const std::u16string& w) {
    const std::string g = WideToGbkText(w);
    if (g.size() >= 128) return std::string(20, '0');  // past the work buffer: all fill
    return OrderField20(g);
}

// Posts the void and runs the checks common to both roads, up to the status.
int PostVoid(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx, bool enc,
             const std::string& merch, const std::string& packet, std::string& reply) {
    const std::string serial = host.nextSerialNo();
    const Json::Value req = CardRequest(host, "3001", serial,
                                        {order.institutionNo, packet, merch, WideToGbkText(order.orderNo),
                                         AmountDigits(order.amount), TermNo(id)});
    host.log(enc ? "全加密撤销消费请求发送开始" : "撤销消费请求发送开始", "信息");
    std::string text;
    const int posted = host.post(kVoidPostSeconds, order.frontEndUrl, WriteJson(req), text);
    host.log(enc ? "全加密撤销消费请求发送结束" : "撤销消费请求发送结束", "信息");
    if (posted != kPostOk) {
        g_voidUnanswered = posted != -1 && posted != -20;  // those two sent nothing
        return ctx.ErrorText = "T14 网络错误", -2;
    }
    const auto v = ParseJson(text);
    if (!v) {
        g_voidUnanswered = true;
        return ctx.ErrorText = "前置返回数据格式错误", -3;
    }
    if (const auto t = RetCodeRefusal(*v, "撤销异常：")) return ctx.ErrorText = *t, -4;
    const char* type = enc ? "0119" : "0023";
    const int r = CheckPacketReply(host, *v, serial, order.institutionNo, merch, "消费撤消", type, enc, ctx, reply);
    // Only a status the host gave is a refusal: an answer that is not this
    // request's, or whose packet cannot be read, leaves the void open.
    const bool refused = reply.size() >= 69 &&
                         CheckLengthPrefix(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()) == 1 &&
                         reply.compare(32, 4, type) == 0 && reply.compare(50, 3, "000") != 0;
    g_voidUnanswered = r != 1 && !refused;
    return r;
}

bool EndsWith(const std::string& field, const std::string& text) {
    return text.size() <= field.size() && field.compare(field.size() - text.size(), text.size(), text) == 0;
}

}  // namespace

bool VoidOutcomeUnknown(int result) {
    return result != 1 && g_voidUnanswered;
}

int SendVoidRequest_Enc(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx) {
    g_voidUnanswered = false;
    const std::string merch = WideToGbkText(order.merchantNo);
    if (merch.size() != 15) return -1;
    const platform::CalendarTime now = host.localNow();
    std::string templ = merch + "|tr008";
    templ.append(id.terminalNo, 8);
    templ += Digits(now.month, 2) + Digits(now.day, 2) + Digits(now.hour, 2) + Digits(now.minute, 2) +
             Digits(now.second, 2);
    templ += Digits(host.tickCount() / 1000, 24).substr(18);
    templ += Order20(order.orderNo) + Order20(order.voidedOrderNo) + "|mn012|t1xxx|t2xxx|t3xxx";
    std::string extra;
    if (!order.additionalField.empty()) {
        extra = WideToGbkText(order.additionalField);
        if (extra.empty() || extra.size() > 999) return -1;
    }
    templ += Digits(extra.size(), 3) + extra;
    const std::string mac = WideToGbkText(order.macText);
    if (mac.size() != 8) return -1;
    templ += mac + "|pb008";
    const PadApi& pad = host.pad();
    std::vector<unsigned char> package(2048);
    int declared = 0, length = 0;
    if (!pad.sendCreatePack_Enc ||
        pad.sendCreatePack_Enc(reinterpret_cast<const unsigned char*>(templ.data()),
                               static_cast<int>(templ.size()), &declared, package.data(), &length) != 1 ||
        length < 0 || length > 2048 || length > 9999 - 88)
        return -1;
    std::string body = merch;
    body.append(id.terminalNo, 8);
    body.append(reinterpret_cast<const char*>(package.data()), static_cast<std::size_t>(length));
    const std::string packet = Digits(static_cast<std::uint64_t>(88 + length), 4) +
                               CardHeader(88 + length, host.tickCount(), "0118", "06", id, now) + body;
    std::string reply;
    if (const int r = PostVoid(host, order, id, ctx, true, merch, packet, reply); r != 1) return r;
    FillSaleOrderState(ctx, "撤消");
    return 1;
}

int SendVoidRequest(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx) {
    g_voidUnanswered = false;
    const std::string merch = WideToGbkText(order.merchantNo);
    if (merch.size() != 15) return -1;
    const std::string amount = AmountDigits(order.amount);
    const std::string voided20 = Order20(order.voidedOrderNo);
    std::string body = merch;
    body.append(id.terminalNo, 8);
    body += Order20(order.orderNo) + voided20 + amount + ctx.track2 + ctx.track3;
    body.append(reinterpret_cast<const char*>(ctx.pinBlock), 8);
    host.log("订单号:" + voided20, "信息");
    host.log("交易金额:" + amount, "信息");
    if (!order.additionalField.empty()) {
        const std::string extra =
            order.additionalField.size() < 1024 ? WideToGbkText(order.additionalField) : "";
        if (extra.empty()) return ctx.ErrorText = "T33 附加域数据转换失败", -3;
        if (extra.size() > 999) return ctx.ErrorText = "T34 附加域数据过长", -3;
        body += Digits(extra.size(), 3) + extra;
        host.log("附加域:" + extra, "信息");
    } else {
        body.append(3, '\0');
    }
    // The terminal's MAC leaves out the last 12 bytes before it (PIN block and length).
    std::string packet = MacedCardPacket(host, id, ctx, body, body.size() - 12, "0022");
    std::string p;
    const int r = PostVoid(host, order, id, ctx, false, merch, packet, p);
    explicit_bzero(packet.data(), packet.size());
    if (r != 1) return r;
    if (p.size() < 310 + 8) return ctx.ErrorText = "消费撤消，交易前置返回报文长度错误", -12;
    const std::string orderNo = WideToGbkText(order.orderNo);
    const std::string voided = WideToGbkText(order.voidedOrderNo);
    if (orderNo.size() > 20 || !EndsWith(p.substr(77, 20), orderNo))
        return ctx.ErrorText = "T12 消费撤消，返回非当前订单号", -13;
    if (voided.size() > 20 || !EndsWith(p.substr(97, 20), voided))
        return ctx.ErrorText = "T12 消费撤消，返回非当前撤消订单号", -13;
    if (p.substr(117, 12) != amount) return ctx.ErrorText = "T01 消费撤消，返回金额错误", -14;
    CopyFixed(ctx.cupAmount, amount);
    // The reply is the bank's word that the sale is voided: it must carry the
    // terminal's MAC, or the void is not done.
    const PadApi& pad = host.pad();
    unsigned char expect[16] = {};
    const std::size_t macData = p.size() - 8 - 69;
    const int macResult = pad.sendgetmac
                              ? pad.sendgetmac(reinterpret_cast<const unsigned char*>(p.data() + 69),
                                               static_cast<int>(macData), expect)
                              : -1;
    if (macResult != 1 || std::memcmp(expect, p.data() + p.size() - 8, 8) != 0) {
        host.log("撤销返回MAC校验错", "警告");
        return ctx.ErrorText = "T25 消费撤消，返回报文MAC校验错", kVoidReplyMacMismatch;
    }
    CopyFixed(ctx.voidOrderNo, p.substr(97 + 20 - voided.size(), voided.size()));
    CopySlice(ctx.cupCardNo, p, 129, 20);
    CopySlice(ctx.StepCode, p, 149, 3);
    CopySlice(ctx.cupRefNo, p, 152, 12);
    CopySlice(ctx.cupBank1, p, 164, 11);
    CopySlice(ctx.cupBank2, p, 175, 11);
    CopySlice(ctx.cupTermSerial, p, 186, 6);
    CopySlice(ctx.cupVoidTermSerial, p, 192, 6);
    CopyFixed(ctx.cupTime, Digits(host.localNow().year % 100, 2) + p.substr(198, 10));
    CopySlice(ctx.cupTermNo, p, 208, 8);
    CopySlice(ctx.cupMerchNo, p, 216, 15);
    CopySlice(ctx.cupAuth, p, 231, 6);
    CopyFixed(ctx.cupCardExpDate, TrimmedField(p, 237, 7));
    CopySlice(ctx.cupBatchNo, p, 244, 6);
    CopyFixed(ctx.cupIssueInst, TrimmedField(p, 250, 30));
    CopyFixed(ctx.cupRecvInst, TrimmedField(p, 280, 30));
    FillSaleOrderState(ctx, "撤消");
    host.log("成功交易", "信息");
    return 1;
}

int RunBankCardVoid(SaleHost& host, const VoidArgs& args) {
    host.log("BRISKO消费撤销开始", "信息");
    host.preflight();
    auto order = std::make_unique<TxnOrderRecord>();
    auto ctx = std::make_unique<SaleContext>();
    TermIdentityEx id{};
    FillOrderFromCaller(host, *order, args.userName, args.callerSerial, args.institutionNo, args.frontEndUrl,
                        args.sysParams);
    host.resetPayError(*ctx);
    auto notify = std::make_shared<NotifyBlock>();
    auto fail = [&](int code) { return FailCardFlow(host, *order, *ctx, code); };
    auto writeCode = [&] { WriteBankCode(*ctx, args.bankCode3, args.bankCodeLength); };
    if (const PadApi& pad = host.pad(); pad.findport && pad.endcomport) {
        int found = 0;
        const int port = pad.findport(0, &found);
        pad.endcomport();
        host.log("机具串口:" + std::to_string(port), "信息");
    }
    if (host.connectTerminal(*order, id, *ctx) != 1) return FailNoTerminal(host, *order, *ctx);
    const std::string voided = WideToGbkText(order->voidedOrderNo);
    if (!voided.empty() && host.readParam(kUnknownVoidRow) == voided) {
        // The last void of this sale was sent and never answered: the sale may
        // be voided already. Refuse once; the operator checks the order first.
        host.writeParam(kUnknownVoidRow, "");
        host.log("上笔撤销结果未知,原订单号:" + voided, "警告");
        ctx->ErrorText = "T15 该订单上笔交易结果未知,请核实订单状态后再交易";
        return fail(-5);
    }
    if (const int keys = MakeWorkingKeysReady(host, *order, id, *ctx); keys == -2) {
        return fail(-2);
    } else if (keys != 1) {
        ctx->ErrorText = "签到失败";
        return fail(-3);
    }
    // The sale is marked before the void goes out and the mark stays until the
    // caller has an outcome, so that a void whose answer was lost, or whose
    // process died, is not sent again unchecked.
    bool marked = false;
    const auto told = [&](int result) {
        if (marked) host.writeParam(kUnknownVoidRow, "");
        return result;
    };
    const auto request = [&](int (*send)(SaleHost&, TxnOrderRecord&, const TermIdentityEx&, SaleContext&)) {
        if (!voided.empty()) {
            host.writeParam(kUnknownVoidRow, voided);
            marked = true;
        }
        const int r = send(host, *order, id, *ctx);
        WipeCardSecrets(*ctx);
        if (r == 1) return 1;
        if (VoidOutcomeUnknown(r)) {
            marked = false;  // kept for the next void of the sale
            host.log("撤销结果未知,原订单号:" + voided, "警告");
            ctx->ErrorText += ",交易结果未知,请核实订单状态";
        }
        writeCode();
        return told(fail(-5));
    };
    if (ctx->KeyMode == 1) {
        host.log("全加密操作", "信息");
        if (CardSwipeEncWithRetries(host, *order, id, *ctx) != 1) return fail(-3);
        if (GetPinEncWithRetries(host, *order, id, *ctx) != 1) return fail(-4);
        if (request(SendVoidRequest_Enc) != 1) return -5;
    } else {
        host.log("非全加密操作", "信息");
        if (CardSwipeWithRetries(host, *order, id, *ctx) != 1) return fail(-3);
        if (GetPinWithRetries(host, *order, id, *ctx) != 1) return fail(-4);
        if (request(SendVoidRequest) != 1) return -5;
        if (StartOrderNotifyThread(host, *order, id, *ctx, notify) != 1) return told(fail(-6));
        PrintVoucherOnTerminal(host, *order, id, *ctx);
    }
    HandOverCardResults(host, *order, id, *ctx, *notify, args.bankCode3, args.bankCodeLength, args.cardNo20);
    host.log("交易结束", "信息");
    if (PublishNotifyOutcome(host, *order, *ctx)) host.progress("交易结束");
    host.progress("交易结束");
    return told(1);
}

}  // namespace txncore::sale
