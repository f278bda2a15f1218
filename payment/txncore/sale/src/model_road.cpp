#include "sale/model_road.h"

#include <cstring>
#include <memory>

#include "codec/conversions.h"
#include "sale/card_flow.h"
#include "sale/card_packet.h"
#include "sale/card_steps.h"
#include "sale/dialup.h"
#include "sale/order_notify.h"
#include "sale/sale_request.h"
#include "sale/sign_in.h"
#include "sale/voucher.h"

namespace txncore::sale {

namespace {

// "岚帆台QRX550" as its 12 GBK bytes, whatever the compiler's execution character set.
constexpr char kOwnModel[] = "\xE1\xB0\xB7\xAB\xCC\xA8" "QRX550";

}  // namespace

bool IsOwnTerminalModel(SaleHost& host) {
    static_assert(sizeof kOwnModel - 1 == 12);
    return host.readParam("TMS_EquName").compare(0, 12, kOwnModel) == 0;
}

int RunModelSale(SaleHost& host, const SaleArgs& args) {
    host.log("tans_QSY消费开始", "信息");
    const bool model = IsOwnTerminalModel(host);
    auto order = std::make_unique<TxnOrderRecord>();
    auto ctx = std::make_unique<SaleContext>();
    TermIdentityEx id{};
    FillOrderFromCaller(host, *order, args.userName, args.callerSerial, args.institutionNo, args.frontEndUrl,
                        args.sysParams);
    host.resetPayError(*ctx);
    auto notify = std::make_shared<NotifyBlock>();
    auto fail = [&](int code) { return FailCardFlow(host, *order, *ctx, code); };
    auto writeCode = [&] { WriteBankCode(*ctx, args.bankCode3, args.bankCodeLength); };
    if (host.connectTerminal(*order, id, *ctx) != 1) return FailNoTerminal(host, *order, *ctx);
    if (order->amount <= 0 || order->amount > 0xFFFFFFFFll) {
        ctx->ErrorText = "T01 交易金额错误";
        return fail(-5);
    }
    if (CardSwipeIcWithRetries(host, *order, id, *ctx) != 1) return fail(-3);
    const std::string type = host.findCardType(ReadFixed(ctx->cardNo).substr(0, 10));
    if (!model && type == "0") {
        host.progress("借记卡交易\n");
        WipeCardSecrets(*ctx);
        host.exitComPort();
        host.sleepMs(1000);
        DialupArgs d{args.userName,  args.callerSerial, args.institutionNo,  args.frontEndUrl,
                     args.sysParams, args.bankCode3,    args.bankCodeLength, args.cardNo20};
        return RunDialupSale(host, d);
    }
    if (!model && type != "1" && type != "2") {
        // The port is closed and the refusal published, so the caller learns why.
        host.progress("未知类型卡,退出交易");
        ctx->ErrorText = "未知类型卡,退出交易";
        return fail(-1);
    }
    if (!model) host.progress("信用卡交易\n");
    std::uint8_t feature[33] = {};
    std::memcpy(feature, id.ApFte, 2);
    if (const int keys = MakeWorkingKeysReady(host, *order, id, *ctx); keys == -2) {
        return fail(-2);
    } else if (keys != 1) {
        ctx->ErrorText = "签到失败";
        return fail(-3);
    }
    if (GetPinWithRetries(host, *order, id, *ctx) != 1) return fail(-4);
    const int chip = ReadIcCardData(host, *order, id, *ctx);
    if (chip != 1 && chip != 0) return fail(-31);
    int flag = args.largeAmountFlag;
    if (CollectLargeAmountIdentity(host, flag, ctx->KeyMode, &id, ctx.get(), feature) != 1) return fail(-8);
    const std::string orderNo = WideToGbkText(order->orderNo);
    const int r = ctx->cardMedium == '1' ? SendSaleRequest_IC(host, *order, id, *ctx)
                                         : SendSaleRequest(host, *order, id, *ctx);
    explicit_bzero(ctx->pinBlock, sizeof ctx->pinBlock);
    if (r != 1) {
        if (SaleOutcomeUnknown(r)) {
            host.writeParam(kUnknownSaleRow, orderNo);
            host.log("消费结果未知,订单号:" + orderNo, "警告");
            ctx->ErrorText += ",交易结果未知,请核实订单状态";
        }
        writeCode();
        return fail(-5);
    }
    FinishIcTransaction(host, *order, id, *ctx);
    WipeCardSecrets(*ctx);
    ctx->notifyRunning = 1;
    if (StartOrderNotifyThread(host, *order, id, *ctx, notify) != 1) return fail(-6);
    PrintVoucherOnTerminal(host, *order, id, *ctx);
    HandOverCardResults(host, *order, id, *ctx, *notify, args.bankCode3, args.bankCodeLength, args.cardNo20);
    if (PublishNotifyOutcome(host, *order, *ctx)) host.progress("交易结束");
    return 2;
}

}  // namespace txncore::sale
