#include "sale/model_road.h"

#include <cstring>
#include <memory>

#include "codec/conversions.h"
#include "sale/card_packet.h"
#include "sale/card_steps.h"
#include "sale/dialup.h"
#include "sale/order_notify.h"
#include "sale/sale_request.h"
#include "sale/sign_in.h"
#include "sale/voucher.h"

namespace txncore::sale {

namespace {

constexpr char kOwnModel[] = "岚帆台QRX550";  // 12 GBK bytes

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
    order->frontEndUrl = args.frontEndUrl ? args.frontEndUrl : "";
    order->institutionNo = args.institutionNo ? args.institutionNo : "";
    order->callerText = GbkToWideText(args.callerSerial);
    order->userName = args.userName ? args.userName : "";
    host.parseSysParams(GbkToWideText(args.sysParams), *order);
    host.resetPayError(*ctx);
    auto notify = std::make_shared<NotifyBlock>();
    auto fail = [&](int code) {
        WipeCardSecrets(*ctx);
        host.exitComPort();
        host.setFlowState(-1);
        host.publishError(*order, *ctx);
        return code;
    };
    auto writeCode = [&] {
        if (args.bankCode3) std::memcpy(args.bankCode3, ctx->StepCode, 3);
        if (args.bankCodeLength) *args.bankCodeLength = 3;
    };
    if (host.connectTerminal(*order, id, *ctx) != 1) {
        host.exitComPort();
        host.setFlowState(-1);
        CopyFixed(ctx->StepCode, "9999");
        host.publishError(*order, *ctx);
        return -1;
    }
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
    char keys[129] = {};
    int keyLength = 0;
    if (CheckBankSignInDate(host, keys, keyLength) != 0) {
        if (SignInWithRetries(host, *order, id, *ctx) != 1) return fail(-2);
    } else {
        const int loaded = SendKeysToTerminal(host, keys, keyLength);
        explicit_bzero(keys, sizeof keys);
        if (loaded != 1 && loaded != 2) {
            ctx->ErrorText = "签到失败";
            return fail(-3);
        }
        ctx->KeyMode = loaded == 2 ? 1 : 0;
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
    UploadPrintState(host, *order, id, *ctx);
    host.exitComPort();
    writeCode();
    if (args.cardNo20) {
        char card[20] = {};
        const std::string masked = MaskCardNo(ReadFixed(ctx->cupCardNo));
        std::memcpy(card, masked.data(), std::min<std::size_t>(20, masked.size()));
        std::memcpy(args.cardNo20, card, 20);
    }
    WaitForOrderNotify(host, *notify);
    notify->copyTo(*ctx);
    if (ctx->notifyResult == 0) {
        host.setFlowState(0);
        host.progress("交易结束");
    } else {
        host.setFlowState(2);
        ctx->ErrorText = ctx->promptText;
        host.publishError(*order, *ctx);
        host.progress(ctx->promptText);
    }
    return 2;
}

}  // namespace txncore::sale
