// The card-in: the cached objects, the terminal, today's working keys and the
// card read (or the typed card's request kind).

#include <cstdlib>
#include <cstring>

#include "prepaid/flows.h"
#include "prepaid/support.h"
#include "sale/card_packet.h"
#include "sale/iso_sign_in.h"

namespace txncore::prepaid {

namespace {

constexpr std::int64_t kCardInLimit = 1000000000000LL;

// A decimal text read as a 64-bit number; a text without digits reads as 0.
std::int64_t Fen(const char* text) {
    if (!text) return 0;
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    return errno == ERANGE ? (v < 0 ? -1 : kCardInLimit) : v;
}

}  // namespace

int CardIn(PrepaidHost& host, int mode, int requestKind, const char* url, const char* amount,
           const char* merchantNo, char* cardNoOut) {
    sale::SaleHost& base = host.base();
    if (AllocStoredvalueObjects() != 0) return -1;
    const std::shared_ptr<PrepaidObjects> objects = CachedObjects();
    if (!objects) return -1;
    TxnOrderRecord& order = objects->order;
    TermIdentityEx& id = objects->id;
    PrepaidContext& ctx = objects->ctx;
    order.frontEndUrl = url ? url : "";
    order.merchantNo = sale::GbkToWideText(merchantNo);
    order.amount = Fen(amount);
    ctx.amountText = amount;
    auto fail = [&](int code, int state, const char* stepCode) {
        ReportFailure(host, order, ctx, stepCode, state);
        DeleteStoredvalueVal();
        return code;
    };
    if (order.amount < 0 || order.amount >= kCardInLimit) {
        ctx.sale.ErrorText = "T01 传入金额有误";
        base.setFlowState(-2);
        base.publishError(order, ctx.sale);
        DeleteStoredvalueVal();
        return -5;
    }
    if (base.connectTerminal(order, id, ctx.sale) != 1) return fail(-2, -1, "9999");

    char keys[128] = {};
    int keyLength = 0;
    const int judged = sale::CheckPrepaidSignInDate(base, keys, keyLength);
    if (judged == 0) {
        const int r = sale::SendPrepaidKeysToTerminal(base, keys, keyLength);
        explicit_bzero(keys, sizeof keys);
        if (r == 1)
            ctx.sale.KeyMode = 0;
        else if (r == 2)
            ctx.sale.KeyMode = 1;
        else
            return fail(-3, -1, "9999");
    } else if (judged == 1) {
        // The sign-in carries the amount in 32 bits; a larger one goes as 0
        // rather than as another number (only the terminal shows it).
        TxnOrderRecord signIn = order;
        if (signIn.amount >= kAmountLimit) signIn.amount = 0;
        const int r = sale::SendSignPackWithRetries(base, signIn, id, ctx.sale);
        if (r != 1) return fail(-4, -1, "9999");
    }

    switch (mode & 0xFF) {
        case 0:
            if (ReadPrepaidCardForCardIn(host, order, id, ctx, requestKind, cardNoOut) != 1)
                return fail(-6, -1, "9999");
            base.exitComPort();
            return 1;
        case 1:
            ctx.requestKind = requestKind;
            ctx.noCard = true;
            base.exitComPort();
            return 1;
        default:
            return 1;  // terminal and keys only: the port stays open
    }
}

}  // namespace txncore::prepaid
