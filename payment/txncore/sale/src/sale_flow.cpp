#include "sale/sale_flow.h"

#include <cstring>
#include <memory>

#include "codec/conversions.h"
#include "sale/card_flow.h"
#include "sale/card_packet.h"
#include "sale/card_steps.h"
#include "sale/model_road.h"
#include "sale/order_notify.h"
#include "sale/sale_request.h"
#include "sale/sign_in.h"
#include "sale/voucher.h"

namespace txncore::sale {

namespace {

struct Flow {
    SaleHost& host;
    const SaleArgs& args;
    TxnOrderRecord order;
    TermIdentityEx id{};
    SaleContext ctx;
    std::shared_ptr<NotifyBlock> notify = std::make_shared<NotifyBlock>();

    bool marked = false;  // the order is marked as of unknown outcome in the store

    int fail(int code) { return FailCardFlow(host, order, ctx, code); }
    void writeBankCode() { WriteBankCode(ctx, args.bankCode3, args.bankCodeLength); }
    // The sale request. The order is marked before the request goes out and
    // the mark stays until the caller has an outcome: a request that got no
    // readable answer, or a process that died after sending it, leaves the
    // order marked, so that a retry cannot charge the card a second time.
    int request(int (*send)(SaleHost&, TxnOrderRecord&, const TermIdentityEx&, SaleContext&)) {
        const std::string orderNo = WideToGbkText(order.orderNo);
        if (!orderNo.empty()) {
            host.writeParam(kUnknownSaleRow, orderNo);
            marked = true;
        }
        const int r = send(host, order, id, ctx);
        WipeCardSecrets(ctx);
        if (r == 1) return 1;
        if (SaleOutcomeUnknown(r)) {
            marked = false;  // kept for the next sale of the order
            host.log("消费结果未知,订单号:" + orderNo, "警告");
            ctx.ErrorText += ",交易结果未知,请核实订单状态";
        }
        writeBankCode();
        return fail(-5);
    }
    // The caller is told the outcome: the mark goes.
    int told(int result) {
        if (marked) host.writeParam(kUnknownSaleRow, "");
        return result;
    }
    int notifyStart() {
        ctx.notifyRunning = 1;
        return StartOrderNotifyThread(host, order, id, ctx, notify);
    }
    int closing() {
        HandOverCardResults(host, order, id, ctx, *notify, args.bankCode3, args.bankCodeLength,
                            args.cardNo20);
        if (PublishNotifyOutcome(host, order, ctx)) {
            switch (ctx.printState) {
                case 1:
                    host.progress("交易结束,打印异常");
                    break;
                case 3:
                case 13:
                    host.progress("交易结束,用户取消打印");
                    break;
                case 10:
                    host.progress("交易结束,打印机缺纸,打印失败");
                    break;
                default:
                    host.progress("交易结束");
                    break;
            }
        }
        return 1;
    }
    // A voucher that failed after the card was charged: the print state goes up
    // and the order state is still notified before the failure is reported.
    int voucherFailed() {
        UploadPrintState(host, order, id, ctx);
        if (!ctx.notifyRunning) {
            FillSaleOrderState(ctx);
            if (notifyStart() == 1) WaitForOrderNotify(host, *notify);
        } else {
            WaitForOrderNotify(host, *notify);
        }
        return fail(-7);
    }

    int encryptedRoad(std::uint8_t* feature) {
        if (CardSwipeEncWithRetries(host, order, id, ctx) != 1) return fail(-3);
        if (GetPinEncWithRetries(host, order, id, ctx) != 1) return fail(-4);
        int flag = args.largeAmountFlag;
        if (CollectLargeAmountIdentity(host, flag, ctx.KeyMode, &id, &ctx, feature) != 1) return fail(-8);
        if (const int r = request(SendSaleRequest_Enc); r != 1) return r;
        if (PrintEncryptedVoucher(host, order, id, ctx) != 1 && ctx.printState != 3 && ctx.printState != 10 &&
            ctx.printState != 13)
            return voucherFailed();
        FillSaleOrderState(ctx);
        if (notifyStart() != 1) return fail(-6);
        return closing();
    }

    int plainRoad(std::uint8_t* feature) {
        if (CardSwipeWithRetries(host, order, id, ctx) != 1) return fail(-3);
        if (GetPinWithRetries(host, order, id, ctx) != 1) return fail(-4);
        int flag = args.largeAmountFlag;
        if (CollectLargeAmountIdentity(host, flag, ctx.KeyMode, &id, &ctx, feature) != 1) return fail(-8);
        if (const int r = request(SendSaleRequest); r != 1) return r;
        if (notifyStart() != 1) return fail(-6);
        const int printed = PrintVoucherOnTerminal(host, order, id, ctx);
        const int s = ctx.printState;
        if (printed != 1 && s != 1 && s != 3 && s != 10 && s != 13) return voucherFailed();
        return closing();
    }

    int run() {
        host.preflight();
        FillOrderFromCaller(host, order, args.userName, args.callerSerial, args.institutionNo,
                            args.frontEndUrl, args.sysParams);
        host.resetPayError(ctx);
        ctx.notifyResult = 0;
        ctx.notifyRunning = 0;
        ctx.KeyMode = 0;

        if (host.connectTerminal(order, id, ctx) != 1) return FailNoTerminal(host, order, ctx);
        // The request carries 32 bits of the amount: a larger one would be
        // charged as a different sum.
        if (order.amount <= 0 || order.amount > 0xFFFFFFFFll) {
            ctx.ErrorText = "T01 交易金额错误";
            return fail(-5);
        }
        const std::string orderNo = WideToGbkText(order.orderNo);
        if (!orderNo.empty() && host.readParam(kUnknownSaleRow) == orderNo) {
            // The last sale of this order was sent and never answered: the card
            // may be charged. Refuse once; the operator checks the order first.
            host.writeParam(kUnknownSaleRow, "");
            host.log("上笔消费结果未知,订单号:" + orderNo, "警告");
            ctx.ErrorText = "T15 该订单上笔交易结果未知,请核实订单状态后再交易";
            return fail(-5);
        }

        if (const int keys = MakeWorkingKeysReady(host, order, id, ctx); keys == -2) {
            return fail(-2);
        } else if (keys != 1) {
            // The port is closed and the failure published, so that the
            // caller is not told "no error" for a failed sale.
            host.progress("签到失败");
            ctx.ErrorText = "签到失败";
            return fail(-3);
        }
        std::uint8_t feature[33] = {};
        std::memcpy(feature, id.ApFte, 2);
        return ctx.KeyMode == 1 ? encryptedRoad(feature) : plainRoad(feature);
    }
};

}  // namespace

int RunBankCardSale(SaleHost& host, const SaleArgs& args) {
    host.log("brisko消费开始", "信息");
    if (IsOwnTerminalModel(host)) {
        const int r = RunModelSale(host, args);
        return r == 1 || r == 2 ? 1 : r;
    }
    auto flow = std::make_unique<Flow>(Flow{host, args, {}, {}, {}, std::make_shared<NotifyBlock>(), false});
    const int r = flow->run();
    return flow->told(r);
}

}  // namespace txncore::sale
