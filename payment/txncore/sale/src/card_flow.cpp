/*
 * Shared opening and closing steps of the card flows. An order is filled from the caller's
 * arguments and working keys are put in the terminal; a failure at either end leaves through one
 * exit that frees the port and publishes the error. After the transaction, results go to the
 * caller before the notification thread's outcome is merged into the context, which then decides
 * the final flow state.
 */
#include "sale/card_flow.h"

#include <algorithm>
#include <cstring>

#include "sale/card_packet.h"
#include "sale/card_steps.h"
#include "sale/order_notify.h"
#include "sale/sign_in.h"
#include "sale/voucher.h"

namespace txncore::sale {

void FillOrderFromCaller(SaleHost& host, TxnOrderRecord& order, const char* userName,
                         const char* callerSerial, const char* institutionNo, const char* frontEndUrl,
                         const char* sysParams) {
    order.frontEndUrl = frontEndUrl ? frontEndUrl : "";
    order.institutionNo = institutionNo ? institutionNo : "";
    order.callerText = GbkToWideText(callerSerial);
    order.userName = userName ? userName : "";
    // Runs last, so a field it sets replaces the argument stored above.
    host.parseSysParams(GbkToWideText(sysParams), order);
}

int FailCardFlow(SaleHost& host, const TxnOrderRecord& order, SaleContext& ctx, int code) {
    // Wiped first, so the error is published from a context already without tracks and PIN block.
    WipeCardSecrets(ctx);
    host.exitComPort();
    host.setFlowState(-1);
    host.publishError(order, ctx);
    return code;
}

int FailNoTerminal(SaleHost& host, const TxnOrderRecord& order, SaleContext& ctx) {
    host.exitComPort();
    host.setFlowState(-1);
    // Must precede publishError, which reads the context.
    CopyFixed(ctx.StepCode, "9999");
    host.publishError(order, ctx);
    return -1;
}

int MakeWorkingKeysReady(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx) {
    char keys[129] = {};
    int keyLength = 0;
    if (CheckBankSignInDate(host, keys, keyLength) != 0)
        return SignInWithRetries(host, order, id, ctx) == 1 ? 1 : -2;
    const int loaded = SendKeysToTerminal(host, keys, keyLength);
    // The key text is cleared before the result is checked, so a refusal leaves no copy on the
    // stack either.
    explicit_bzero(keys, sizeof keys);
    if (loaded != 1 && loaded != 2) return -3;
    ctx.KeyMode = loaded == 2 ? 1 : 0;
    return 1;
}

void WriteBankCode(const SaleContext& ctx, char* bankCode3, int* bankCodeLength) {
    if (bankCode3) std::memcpy(bankCode3, ctx.StepCode, 3);
    if (bankCodeLength) *bankCodeLength = 3;
}

void HandOverCardResults(SaleHost& host, const TxnOrderRecord& order, const TermIdentityEx& id,
                         SaleContext& ctx, NotifyBlock& notify, char* bankCode3, int* bankCodeLength,
                         char* cardNo20) {
    UploadPrintState(host, order, id, ctx);
    host.exitComPort();
    WriteBankCode(ctx, bankCode3, bankCodeLength);
    if (cardNo20) {
        // Zero-filled: a 16-digit number gives 16 characters and four zero bytes, while 20
        // characters leave no terminator.
        char card[20] = {};
        const std::string masked = MaskCardNo(ReadFixed(ctx.cupCardNo));
        std::memcpy(card, masked.data(), std::min<std::size_t>(20, masked.size()));
        std::memcpy(cardNo20, card, 20);
    }
    // The port is already released, so a slow notification does not hold the terminal.
    WaitForOrderNotify(host, notify);
    notify.copyTo(ctx);
}

bool PublishNotifyOutcome(SaleHost& host, const TxnOrderRecord& order, SaleContext& ctx) {
    if (ctx.notifyResult == 0) {
        host.setFlowState(0);
        return true;
    }
    host.setFlowState(2);
    ctx.ErrorText = ctx.promptText;
    host.publishError(order, ctx);
    host.progress(ctx.promptText);
    return false;
}

}  // namespace txncore::sale
