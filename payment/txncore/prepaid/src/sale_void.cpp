// The prepaid sale and void on the card-in's cached objects: PIN, request,
// voucher, the order-state notification and the print-state upload.

#include <cstring>

#include "prepaid/flows.h"
#include "prepaid/support.h"
#include "sale/card_packet.h"
#include "sale/card_steps.h"
#include "sale/voucher.h"

namespace txncore::prepaid {

namespace {

void HandCode(const PrepaidContext& ctx, char* code3, int* length) {
    if (code3) std::memcpy(code3, ctx.sale.StepCode, 3);
    if (length) *length = 3;
}

enum class Kind { Sale, Void };

int Run(Kind kind, PrepaidHost& host, const SaleArgs& a) {
    sale::SaleHost& base = host.base();
    const bool isSale = kind == Kind::Sale;
    base.log(isSale ? "商户储值卡交易" : "商户储值卡撤销交易", "信息");
    base.preflight();
    // Our own reference: the cache may be released (and a new card-in begin)
    // while the notification thread still answers into this set.
    const std::shared_ptr<PrepaidObjects> objects = CachedObjects();
    if (!objects) {
        base.log("商户储值卡创建资源失败", "错误");
        return -1;
    }
    TxnOrderRecord& order = objects->order;
    TermIdentityEx& id = objects->id;
    PrepaidContext& ctx = objects->ctx;
    auto fail = [&](int code, const char* stepCode = nullptr) {
        ReportFailure(host, order, ctx, stepCode);
        DeleteStoredvalueVal();
        return code;
    };
    if (isSale && a.cardNo && *a.cardNo) {
        if (std::strlen(a.cardNo) > 31) {
            ctx.sale.ErrorText = "T03 卡号长度错误";
            return fail(-1);
        }
        CopyFixed(ctx.sale.cardNo, a.cardNo);
        CopyFixed(ctx.sale.maskedCardNo, sale::MaskFirst6Last4(a.cardNo));
    }
    order.userName = a.userName ? a.userName : "";
    order.callerText = sale::GbkToWideText(a.reference);
    order.institutionNo = a.institutionNo ? a.institutionNo : "";
    order.frontEndUrl = a.url ? a.url : "";
    base.parseSysParams(sale::GbkToWideText(a.sysParams), order);

    const std::string orderNo = isSale ? sale::WideToGbkText(order.orderNo) : std::string();
    if (!orderNo.empty() && base.readParam(kUnknownPrepaidSaleRow) == orderNo) {
        // The last sale of this order went out and was never answered: the
        // card may be charged. Refuse once; the operator checks the order first.
        base.writeParam(kUnknownPrepaidSaleRow, "");
        base.log("上笔消费结果未知,订单号:" + orderNo, "警告");
        ctx.sale.ErrorText = "T15 该订单上笔交易结果未知,请核实订单状态后再交易";
        return fail(-5);
    }

    // The void finds the terminal too: the card-in closed the port.
    if (FindPrepaidTerminal(host, order, id, ctx) != 1) return fail(-2, "9999");
    if (GetPrepaidPinWithRetries(host, order, ctx, ctx.sale.pinBlock) != 1) return fail(isSale ? -1 : -4);
    // Marked before the request goes: a process that dies waiting for the
    // answer leaves the order marked too.
    if (!orderNo.empty()) base.writeParam(kUnknownPrepaidSaleRow, orderNo);
    const int sent = isSale ? SendPrepaidSaleRequest(host, order, id, ctx, a.jsonParams ? a.jsonParams : "")
                            : SendPrepaidVoidRequest(host, order, id, ctx, a.voidReference ? a.voidReference : "");
    sale::WipeCardSecrets(ctx.sale);  // the request has gone: tracks and PIN block are not needed again
    if (!orderNo.empty()) {
        if (sent != 1 && PrepaidSaleOutcomeUnknown()) {
            base.log("消费结果未知,订单号:" + orderNo, "警告");
            ctx.sale.ErrorText += ",交易结果未知,请核实订单状态";
        } else if (sent != 1) {
            base.writeParam(kUnknownPrepaidSaleRow, "");
        }
        // An approval keeps the mark until the caller is told: the card is
        // charged, and a process that dies before then must not pay it again.
    }
    if (sent != 1) {
        HandCode(ctx, a.code3, a.codeLength);
        return fail(-5);
    }
    if (sale::PrintPrepaidVoucherOnTerminal(base, order, id, ctx.sale) != 1) return fail(-7);
    if (sale::StartPrepaidOrderNotifyThread(base, order, id, ctx.sale, ctx.notify) != 1) return fail(-6);
    UploadPrepaidPrintState(host, order, id, ctx);
    base.exitComPort();
    HandCode(ctx, a.code3, a.codeLength);
    sale::WaitForOrderNotify(base, *ctx.notify);
    ctx.notify->copyTo(ctx.sale);
    if (!isSale && a.cardNo20) std::memcpy(a.cardNo20, ctx.sale.cardNo, 20);
    if (ctx.sale.notifyResult != 0) {
        base.log("商户储值卡交易结束并且带有附加数据", "信息");
        // A failed notification has no prompt: its error text stays.
        if (!ctx.sale.promptText.empty()) ctx.sale.ErrorText = ctx.sale.promptText;
        base.setFlowState(2);
        base.publishError(order, ctx.sale);
        base.progress(ctx.sale.ErrorText);
    } else {
        base.log("商户储值卡交易结束", "信息");
        base.progress("交易结束");
        base.setFlowState(0);
    }
    if (!orderNo.empty()) base.writeParam(kUnknownPrepaidSaleRow, "");
    DeleteStoredvalueVal();
    return 1;
}

}  // namespace

int StoredvalueSale(PrepaidHost& host, const SaleArgs& a) {
    return Run(Kind::Sale, host, a);
}

int StoredvalueVoid(PrepaidHost& host, const SaleArgs& a) {
    return Run(Kind::Void, host, a);
}

std::string PrepaidPrintStatePacket(const TxnOrderRecord& order, const TermIdentityEx& id, int printState,
                                    std::uint32_t tick, const platform::CalendarTime& now) {
    std::string body = sale::WideToGbkText(order.merchantNo).substr(0, 15);
    body.append(id.terminalNo, 8);
    body += sale::OrderField20(sale::WideToGbkText(order.orderNo)) + sale::AmountDigits(order.amount) +
            sale::NowDigits14(now) + sale::Digits(static_cast<std::uint64_t>(printState < 0 ? 0 : printState), 4) +
            "00000000";
    return "0146" + sale::CardHeader(146, tick, "0018", "04", id, now) + body;
}

int UploadPrepaidPrintState(PrepaidHost& host, const TxnOrderRecord& order, const TermIdentityEx& id,
                            PrepaidContext& ctx) {
    sale::SaleHost& base = host.base();
    base.log("上传打印状态开始", "信息");
    const std::string merch = sale::WideToGbkText(order.merchantNo);
    if (merch.size() != 15) return -1;
    const std::string packet = PrepaidPrintStatePacket(order, id, ctx.sale.printState, base.tickCount(), base.localNow());
    const std::string serial = base.nextSerialNo();
    const std::string orderNo = sale::WideToGbkText(order.orderNo), price = sale::AmountDigits(order.amount),
                      term = sale::TermNo(id);
    const std::string json = sale::WriteJson(
        sale::CardRequest(base, "3001", serial, {order.institutionNo, packet, merch, orderNo, price, term}));
    base.log("打印状态上送请求发送开始", "信息");
    base.progress("打印状态上送...");
    std::string reply;
    const int posted = base.post(1, order.frontEndUrl, json, reply);
    base.log("打印状态上送请求发送结束", "信息");
    if (posted == sale::kPostOk) return 1;
    ctx.sale.ErrorText = "前置通讯错误";
    return -2;
}

}  // namespace txncore::prepaid
