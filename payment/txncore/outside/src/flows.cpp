#include "outside/flows.h"

#include <cstring>
#include <memory>

#include "outside/bar_text.h"
#include "outside/order_client.h"
#include "sale/card_flow.h"
#include "sale/card_packet.h"
#include "sale/reprint.h"
#include "sale/sale_request.h"
#include "sale/sign_in.h"
#include "sale/voucher.h"
#include "txncore/utilities.h"

namespace txncore::outside {

using sale::SaleHost;

namespace {

std::string Arg(const char* s) {
    return s ? s : "";
}

void Log(SaleHost& host, const char* format, const char* value) {
    host.log(format + Arg(value), "信息");
}

// A failure after the objects were made: status, error published, set released.
int FailAndRelease(SaleHost& host, ObjectStore& store, const TxnObjects& o, int state, int code) {
    sale::WipeCardSecrets(*o.ctx);
    host.exitComPort();
    host.setFlowState(state);
    host.publishError(*o.order, *o.ctx);
    store.release();
    return code;
}

// A failing step of a payment: the port closed, the error published; the set stays.
int FailStep(SaleHost& host, const TxnObjects& o, int code) {
    sale::WipeCardSecrets(*o.ctx);
    host.exitComPort();
    host.setFlowState(-1);
    host.publishError(*o.order, *o.ctx);
    return code;
}

// The caller's amount into the order; a text that is no amount is the flow's
// published error and the set is released.
bool TakeAmount(SaleHost& host, ObjectStore& store, const TxnObjects& o, const char* amount, const char* errorText) {
    std::int64_t fen = 0;
    if (ParseAmountText(amount, fen)) {
        o.order->amount = fen;
        return true;
    }
    host.setFlowState(-2);
    o.ctx->ErrorText = errorText;
    host.publishError(*o.order, *o.ctx);
    store.release();
    return false;
}

void PutCaller(SaleHost& host, TxnOrderRecord& order, const CashierArgs& a) {
    order.institutionNo = Arg(a.institutionNo);
    order.merchantNo = sale::GbkToWideText(a.merchantNo);
    order.frontEndUrl = host.frontEndUrl();
}

// The sale parameters of the order reply into the order record.
void TakeSaleParams(SaleHost& host, TxnOrderRecord& order, const SaleContext& ctx, const CashierArgs& a) {
    order.frontEndUrl = host.frontEndUrl();
    order.institutionNo = Arg(a.institutionNo);
    host.parseSysParams(sale::GbkToWideText(ctx.printData.c_str()), order);
}

int StartNotify(SaleHost& host, ObjectStore& store, const TxnObjects& o) {
    o.ctx->notifyRunning = 1;
    const int r = sale::StartOrderNotifyThread(host, *o.order, *o.id, *o.ctx, store.notify());
    if (r != 1) o.ctx->notifyRunning = 0;
    return r;
}

// The pay status after a payment: 2 when the notification reported something.
void SettleStatus(SaleHost& host, ObjectStore& store, const TxnObjects& o, bool waited) {
    const auto block = store.notify();
    if (waited) sale::WaitForOrderNotify(host, *block);
    block->copyTo(*o.ctx);
    host.setFlowState(block->result.load() != 0 ? 2 : 0);
}

// The order and goods texts of a twin parsed into records that the caller's
// binary form would carry.
struct ParsedOrder {
    OnewayOrderInfo info{};
    std::unique_ptr<OrderGoodsEntry[]> goods;
    bool ok = false;
};

ParsedOrder ParseOrder(const char* orderText, const char* goodsText) {
    ParsedOrder p;
    if (ParseOrderText(orderText, p.info) != BarParse::Ok) return p;
    const int kinds = GoodsKinds(p.info);
    if (kinds < 0) return p;
    p.goods.reset(new (std::nothrow) OrderGoodsEntry[kinds > 0 ? kinds : 1]());
    if (!p.goods) return p;
    if (ParseGoodsText(goodsText, p.goods.get(), kinds) != BarParse::Ok) return p;
    p.info.GoodsList = p.goods.get();
    p.ok = true;
    return p;
}

PayBckInfo BlockOf(SaleHost& host, const SaleContext& ctx) {
    PayBckInfo b{};
    host.payBackInfo(ctx, reinterpret_cast<char*>(&b));
    return b;
}

// The card road's 3001 carries the amount's low 32 bits.
bool AmountFitsRequest(const TxnOrderRecord& order) {
    return order.amount > 0 && order.amount <= 0xFFFFFFFFLL;
}

}  // namespace

void FillCashPayState(SaleContext& ctx) {
    CopyFixed(ctx.TransStatus, "01");
    CopyFixed(ctx.PaymentType, "现金");
    CopyFixed(ctx.TransKind, "消费");
    CopyFixed(ctx.PayChannel, "收银机");
}

// ---- card read -------------------------------------------------------------------------

int RunCardInOut(SaleHost& host, ObjectStore& store, const CashierArgs& a, char* cardOut,
                 const CardReader& reader) {
    host.log("获取卡bin开始", "信息");
    host.preflight();
    Log(host, "岑越机构号:", a.institutionNo);
    Log(host, "岑越商户号:", a.merchantNo);
    Log(host, "岑越终端号:", a.terminalNo);
    Log(host, "岑越交易金额:", a.amount);
    const TxnObjects o = store.fresh();
    if (!o) return -1;
    host.resetPayError(*o.ctx);
    PutCaller(host, *o.order, a);
    if (!TakeAmount(host, store, o, a.amount, "传入金额有误")) return -1;
    if (host.connectTerminal(*o.order, *o.id, *o.ctx) != 1) return FailAndRelease(host, store, o, -1, -2);
    if (host.pad().sendtip) host.pad().sendtip(5, "正在签到", "请稍等...", "", "");
    if (sale::SignInWithRetries(host, *o.order, *o.id, *o.ctx) != 1) return FailAndRelease(host, store, o, -1, -3);
    if (ReadCardWatchingAmount(host, *o.order, *o.id, *o.ctx, a.amount, reader) != 1)
        return FailAndRelease(host, store, o, -1, -4);
    if (cardOut) {
        const std::string masked = ReadFixed(o.ctx->maskedCardNo).substr(0, 24);
        std::memcpy(cardOut, masked.data(), masked.size());
    }
    if (host.pad().sendtip) host.pad().sendtip(5, "交易处理中...", "", "", "");
    return 0;
}

std::string RunCardInOutText(SaleHost& host, ObjectStore& store, const CashierArgs& a) {
    host.log("刷卡开始", "信息");
    host.preflight();
    Log(host, "交易金额:", a.amount);
    const TxnObjects o = store.fresh();
    if (!o) return "-1";
    host.resetPayError(*o.ctx);
    PutCaller(host, *o.order, a);
    if (!TakeAmount(host, store, o, a.amount, "T01 传入金额有误")) return "-1";
    int port = 0;
    if (host.pad().findport) host.pad().findport(0, &port);
    if (host.pad().endcomport) host.pad().endcomport();
    host.log("机具串口:" + std::to_string(port), "信息");
    if (host.connectTerminal(*o.order, *o.id, *o.ctx) != 1) return FailAndRelease(host, store, o, -1, -2), "-2";
    if (sale::SignInWithRetries(host, *o.order, *o.id, *o.ctx) != 1)
        return FailAndRelease(host, store, o, -1, -3), "-3";
    if (sale::CardSwipeWithRetries(host, *o.order, *o.id, *o.ctx) != 1)
        return FailAndRelease(host, store, o, -1, -4), "-4";
    host.log("刷卡结束", "信息");
    return "|" + ReadFixed(o.ctx->maskedCardNo).substr(0, 24) + "|";
}

// ---- one-step payment ------------------------------------------------------------------

namespace {

// Steps 5 to 10 of a payment once the order exists. `signIn` for the text form.
int PayOnTerminal(SaleHost& host, ObjectStore& store, const TxnObjects& o, bool signIn, PayBckInfo& block) {
    if (signIn && sale::SignInWithRetries(host, *o.order, *o.id, *o.ctx) != 1) return FailStep(host, o, -2);
    if (!AmountFitsRequest(*o.order)) {
        o.ctx->ErrorText = "T01 交易金额错误";
        return FailStep(host, o, -5);
    }
    if (sale::GetPinWithRetries(host, *o.order, *o.id, *o.ctx) != 1) return FailStep(host, o, -3);
    const int sold = sale::SendSaleRequest(host, *o.order, *o.id, *o.ctx);
    sale::WipeCardSecrets(*o.ctx);
    if (sold != 1) return FailStep(host, o, -5);
    // The result block names the order as the sale's reply returned it.
    CopyFixed(o.ctx->orderNo, ReadFixed(o.ctx->outOrderNo));
    if (StartNotify(host, store, o) != 1) return FailStep(host, o, -4);
    if (sale::PrintVoucherOnTerminal(host, *o.order, *o.id, *o.ctx) != 1) return FailStep(host, o, -7);
    (void)sale::UploadPrintState(host, *o.order, *o.id, *o.ctx);
    host.exitComPort();
    block = BlockOf(host, *o.ctx);
    return 0;
}

}  // namespace

int RunOnewayPayment(SaleHost& host, ObjectStore& store, const CashierArgs& a, const OnewayOrderInfo* info,
                     PayBckInfo* out) {
    host.log("第三方交易开始", "信息");
    host.preflight();
    for (const char* t : {a.institutionNo, a.merchantNo, a.terminalNo, a.amount, a.currency}) Log(host, "", t);
    const TxnObjects o = store.current();
    if (!o) return kNoObjects;
    o.order->institutionNo = Arg(a.institutionNo);
    if (CreateOrderClient(host, *o.ctx, a.institutionNo, a.merchantNo, a.amount, info) != 1) {
        host.exitComPort();
        host.setFlowState(-1);
        host.publishError(*o.order, *o.ctx);
        store.release();
        return -1;
    }
    TakeSaleParams(host, *o.order, *o.ctx, a);
    PayBckInfo block{};
    if (const int r = PayOnTerminal(host, store, o, false, block); r != 0) return r;
    if (out) *out = block;
    SettleStatus(host, store, o, true);
    return 0;
}

std::string RunOnewayPaymentText(SaleHost& host, ObjectStore& store, const CashierArgs& a,
                                 const char* orderText, const char* goodsText) {
    host.log("第三方交易开始", "信息");
    host.preflight();
    const TxnObjects o = store.current();
    if (!o) return StateToText(kNoObjects);
    int created = 0;
    {
        ParsedOrder p = ParseOrder(orderText, goodsText);
        if (!p.ok) return "-99";
        o.order->institutionNo = Arg(a.institutionNo);
        created = CreateOrderClient(host, *o.ctx, a.institutionNo, a.merchantNo, a.amount, &p.info);
    }
    if (created != 1) {
        host.exitComPort();
        host.setFlowState(-1);
        host.publishError(*o.order, *o.ctx);
        store.release();
        return "-1";
    }
    TakeSaleParams(host, *o.order, *o.ctx, a);
    PayBckInfo block{};
    if (const int r = PayOnTerminal(host, store, o, true, block); r != 0) return StateToText(r);
    SettleStatus(host, store, o, false);
    host.log("第三方交易结束", "信息");
    return PayBckText(block);
}

// ---- cash ------------------------------------------------------------------------------

namespace {

enum class CashForm { Binary, Text };

int PayCashFlow(SaleHost& host, ObjectStore& store, const CashierArgs& a, const OnewayOrderInfo* info,
                CashForm form) {
    const TxnObjects o = store.fresh();
    if (!o) return -1;
    host.resetPayError(*o.ctx);
    PutCaller(host, *o.order, a);
    Log(host, "交易金额:", a.amount);
    if (!TakeAmount(host, store, o, a.amount, "T01 传入金额有误")) return -1;
    if (CreateOrderClient(host, *o.ctx, a.institutionNo, a.merchantNo, a.amount, info) != 1) {
        host.exitComPort();
        host.setFlowState(-1);
        host.publishError(*o.order, *o.ctx);
        store.release();
        return form == CashForm::Text ? -2 : -1;
    }
    TakeSaleParams(host, *o.order, *o.ctx, a);
    FillCashPayState(*o.ctx);
    if (StartNotify(host, store, o) != 1) {
        if (form == CashForm::Text) host.log("订单状态通知失败", "警告");
        return FailStep(host, o, -4);
    }
    sale::WaitForOrderNotify(host, *store.notify());
    store.notify()->copyTo(*o.ctx);
    host.log("现金支付结束", "信息");
    return 0;
}

}  // namespace

int RunPayCash(SaleHost& host, ObjectStore& store, const CashierArgs& a, const OnewayOrderInfo* info) {
    host.log("现金支付开始", "信息");
    host.preflight();
    return PayCashFlow(host, store, a, info, CashForm::Binary);
}

std::string RunPayCashText(SaleHost& host, ObjectStore& store, const CashierArgs& a, const char* orderText,
                           const char* goodsText) {
    host.log("现金支付开始", "信息");
    host.preflight();
    ParsedOrder p = ParseOrder(orderText, goodsText);
    if (!p.ok) return "-99";
    return StateToText(PayCashFlow(host, store, a, &p.info, CashForm::Text));
}

// ---- inquiry and confirmation ----------------------------------------------------------

namespace {

int Inquire(SaleHost& host, const TxnObjects& o, const CashierArgs& a, const char* outOrderNo, PayBckInfo& out) {
    SaleContext& ctx = *o.ctx;
    std::memset(ctx.merchantNo, 0, sizeof ctx.merchantNo);
    std::memset(ctx.outOrderNo, 0, sizeof ctx.outOrderNo);
    o.order->institutionNo = Arg(a.institutionNo);
    const std::string outNo = Arg(outOrderNo);
    if (outNo.size() >= sizeof ctx.outOrderNo) {
        // The field keeps 31 characters and its terminator; a longer number
        // would ask for another order.
        ctx.ErrorText = "交易查询,外部订单号过长";
        return FailStep(host, o, -1);
    }
    CopyFixed(ctx.merchantNo, Arg(a.merchantNo).substr(0, 15));
    CopyFixed(ctx.outOrderNo, outNo);
    if (sale::RequestReprint(sale::ReprintForm::Data, host, *o.order, *o.id, ctx) != 1) return FailStep(host, o, -1);
    out = BlockOf(host, ctx);
    host.log("交易查询结束", "信息");
    return 0;
}

}  // namespace

int RunPaymentInquire(SaleHost& host, ObjectStore& store, const CashierArgs& a, const char* outOrderNo,
                      PayBckInfo* out) {
    host.log("交易查询", "信息");
    host.preflight();
    const TxnObjects o = store.current();
    if (!o) return kNoObjects;
    PayBckInfo block{};
    const int r = Inquire(host, o, a, outOrderNo, block);
    if (r == 0 && out) *out = block;
    return r;
}

std::string RunPaymentInquireText(SaleHost& host, ObjectStore& store, const CashierArgs& a,
                                  const char* outOrderNo, const char* blockText) {
    host.log("交易查询", "信息");
    host.preflight();
    PayBckInfo block{};
    if (ParsePayBckText(blockText, block) != BarParse::Ok) return "-99";
    Log(host, "外部订单号:", outOrderNo);
    const TxnObjects o = store.current();
    if (!o) return StateToText(kNoObjects);
    return StateToText(Inquire(host, o, a, outOrderNo, block));
}

int RunPaymentConfirm(SaleHost& host, ObjectStore& store, const char* institutionNo, const char* merchantNo,
                      const char* terminalNo, const char* orderNo, const char* amount, int printState) {
    host.log("打印确认开始", "信息");
    host.preflight();
    const TxnObjects o = store.current();
    if (!o) return kNoObjects;
    o.order->institutionNo = Arg(institutionNo);
    o.order->merchantNo = sale::GbkToWideText(merchantNo);
    std::memset(o.id->terminalNo, 0, sizeof o.id->terminalNo);
    const std::string term = Arg(terminalNo).substr(0, 8);
    std::memcpy(o.id->terminalNo, term.data(), term.size());
    std::memcpy(o.id->terminalType, "0000", 4);
    std::memcpy(o.id->softwareVersion, "0000", 4);
    o.order->frontEndUrl = host.frontEndUrl();
    o.ctx->printState = printState;
    o.order->orderNo = sale::GbkToWideText(orderNo);
    std::int64_t fen = 0;
    o.order->amount = ParseAmountText(amount, fen) ? fen : 0;
    if (sale::UploadPrintState(host, *o.order, *o.id, *o.ctx) == -2) {
        // The caller is told 0 as before; the failed upload stays readable.
        host.setFlowState(-1);
        host.publishError(*o.order, *o.ctx);
    }
    host.exitComPort();
    host.log("打印确认结束", "信息");
    return 0;
}

}  // namespace txncore::outside
