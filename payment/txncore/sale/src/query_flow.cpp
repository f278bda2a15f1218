#include "sale/query_flow.h"

#include <cstring>
#include <memory>
#include <vector>

#include "codec/conversions.h"
#include "sale/card_flow.h"
#include "sale/card_packet.h"
#include "sale/card_steps.h"
#include "sale/sign_in.h"

namespace txncore::sale {

namespace {

constexpr int kQueryPostSeconds = 300;
const char* const kZeroOrder = "00000000000000000000";

int PostQuery(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx, bool enc,
              const std::string& merch, const std::string& packet, std::string& reply) {
    const std::string serial = host.nextSerialNo();
    const Json::Value req = CardRequest(
        host, "3001", serial, {order.institutionNo, packet, merch, kZeroOrder, "000000000000", TermNo(id)});
    host.log(enc ? "全加密余额查询请求发送开始" : "余额查询请求发送开始", "信息");
    std::string text;
    const int posted = host.post(kQueryPostSeconds, order.frontEndUrl, WriteJson(req), text);
    host.log(enc ? "全加密余额查询请求发送结束" : "余额请求发送结束", "信息");
    if (posted != kPostOk) return ctx.ErrorText = "前置通讯错误", -2;
    const auto v = ParseJson(text);
    if (!v) return ctx.ErrorText = "前置返回数据格式错误", -3;
    if (!enc)
        if (const auto t = RetCodeRefusal(*v, "查余异常：")) return ctx.ErrorText = *t, -4;
    return CheckPacketReply(host, *v, serial, order.institutionNo, merch, "卡余额查询", enc ? "0117" : "0017",
                            enc, ctx, reply);
}

}  // namespace

std::string BalanceText(const std::string& d) {
    std::string yuan = d.substr(0, 10);
    const auto nz = yuan.find_first_not_of('0');
    yuan = nz == std::string::npos ? "0" : yuan.substr(nz);
    return yuan + "." + d.substr(10, 2);
}

int SendQueryRequest(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx) {
    const std::string merch = WideToGbkText(order.merchantNo);
    if (merch.size() != 15) return -1;
    std::string body = merch;
    body.append(id.terminalNo, 8);
    body += std::string(kZeroOrder) + ctx.track2 + ctx.track3;
    body.append(reinterpret_cast<const char*>(ctx.pinBlock), 8);
    std::string packet = MacedCardPacket(host, id, ctx, body, body.size(), "0016");
    std::string p;
    const int r = PostQuery(host, order, id, ctx, false, merch, packet, p);
    explicit_bzero(packet.data(), packet.size());
    if (r != 1) return r;
    if (p.size() < 160) return ctx.ErrorText = "卡余额查询，交易前置返回报文长度错误", -12;
    if (p.substr(77, 20) != kZeroOrder) return ctx.ErrorText = "T12 卡余额查询，返回非当前订单号", -13;
    CopySlice(ctx.cupCardNo, p, 97, 20);
    CopySlice(ctx.StepCode, p, 117, 3);
    CopySlice(ctx.cupRefNo, p, 120, 12);
    CopySlice(ctx.cupTermSerial, p, 144, 6);
    CopyFixed(ctx.cupTime, Digits(host.localNow().year % 100, 2) + p.substr(150, 10));
    CopyFixed(ctx.balanceText, BalanceText(p.substr(132, 12)));
    return 1;
}

int SendQueryRequest_Enc(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx) {
    host.log("余额查询开始", "信息");
    const std::string merch = WideToGbkText(order.merchantNo);
    if (merch.size() != 15) return -1;
    const platform::CalendarTime now = host.localNow();
    std::string templ = merch + "|tr008";
    templ.append(id.terminalNo, 8);
    templ += Digits(now.month, 2) + Digits(now.day, 2) + Digits(now.hour, 2) + Digits(now.minute, 2) +
             Digits(now.second, 2);
    templ += Digits(host.tickCount() / 1000, 24).substr(18) + kZeroOrder;
    templ.append(8, '\0');
    templ += "|t2xxx|t3xxx|pb008";
    std::vector<unsigned char> package(2048);
    int declared = 0, length = 0;
    const PadApi& pad = host.pad();
    if (!pad.sendCreatePack_Enc ||
        pad.sendCreatePack_Enc(reinterpret_cast<const unsigned char*>(templ.data()),
                               static_cast<int>(templ.size()), &declared, package.data(), &length) != 1 ||
        length < 0 || length > 2048 || declared < 0 || declared > 9999 - 88)
        return -1;
    std::string body = merch;
    body.append(id.terminalNo, 8);
    // Never beyond the bytes the terminal returned, whatever it announced.
    body.append(reinterpret_cast<const char*>(package.data()),
                static_cast<std::size_t>(std::min(declared, length)));
    const std::string packet = Digits(static_cast<std::uint64_t>(88 + length), 4) +
                               CardHeader(88 + declared, host.tickCount(), "0116", "06", id, now) + body;
    std::string p;
    if (const int r = PostQuery(host, order, id, ctx, true, merch, packet, p); r != 1) return r;
    const int n = static_cast<int>(p.size()) - 92;
    if (n < 0 || n > static_cast<int>(sizeof order.encPrintData))
        return ctx.ErrorText = "卡余额查询，交易前置返回报文长度错误", -12;
    std::memset(order.encPrintData, 0, sizeof order.encPrintData);
    std::memcpy(order.encPrintData, p.data() + 92, static_cast<std::size_t>(n));
    order.encPrintLength = n;
    order.decPrintLength = std::atoi(p.substr(4, 4).c_str()) - 88;
    host.log("余额查询结束", "信息");
    return 1;
}

int RunBalanceQuery(SaleHost& host, const char* userName, const char* callerSerial, const char* institutionNo,
                    const char* frontEndUrl, const char* merchantNo, char* bankCode3, int* bankCodeLength) {
    host.log("余额查询", "信息");
    host.preflight();
    auto order = std::make_unique<TxnOrderRecord>();
    auto ctx = std::make_unique<SaleContext>();
    TermIdentityEx id{};
    order->frontEndUrl = frontEndUrl ? frontEndUrl : "";
    order->institutionNo = institutionNo ? institutionNo : "";
    order->userName = userName ? userName : "";
    order->callerText = GbkToWideText(callerSerial);
    order->merchantNo = GbkToWideText(merchantNo);
    order->orderNo = u"00000000000000000000";
    order->amount = 0;
    order->transType = 5;
    host.resetPayError(*ctx);
    auto end = [&](int code) {
        WipeCardSecrets(*ctx);
        host.exitComPort();
        return code;
    };
    if (host.connectTerminal(*order, id, *ctx) != 1) {
        CopyFixed(ctx->StepCode, "9999");
        host.publishError(*order, *ctx);
        return end(-1);
    }
    // Only a failed sign-in is published; the query's other failures are not.
    if (const int keys = MakeWorkingKeysReady(host, *order, id, *ctx); keys == -2) {
        host.setFlowState(-1);
        host.publishError(*order, *ctx);
        return end(-2);
    } else if (keys != 1) {
        return end(-3);
    }
    auto requestFailed = [&] {
        WriteBankCode(*ctx, bankCode3, bankCodeLength);
        return end(-5);
    };
    const PadApi& pad = host.pad();
    if (ctx->KeyMode == 1) {
        if (CardSwipeEncWithRetries(host, *order, id, *ctx) != 1) return end(-3);
        if (GetPinEncWithRetries(host, *order, id, *ctx) != 1) return end(-4);
        if (SendQueryRequest_Enc(host, *order, id, *ctx) != 1) return requestFailed();
        host.log("全加密显示指令开始", "信息");
        int unused = 0;
        if (pad.sendtip_Enc)
            pad.sendtip_Enc(order->encPrintLength, order->encPrintData, 30, order->decPrintLength,
                            "可用:|M089101", "账面:|M076088", "", "", &unused);
        host.log("全加密显示指令结束", "信息");
    } else {
        if (CardSwipeWithRetries(host, *order, id, *ctx) != 1) return end(-3);
        if (GetPinWithRetries(host, *order, id, *ctx) != 1) return end(-4);
        const int r = SendQueryRequest(host, *order, id, *ctx);
        WipeCardSecrets(*ctx);
        if (r != 1) return requestFailed();
        if (pad.sendtip) pad.sendtip(60, "余额", ctx->balanceText, "        ", "        ");
    }
    end(1);
    host.progress("余额查询成功，请查看机具显示");
    return 1;
}

}  // namespace txncore::sale
