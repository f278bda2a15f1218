// The outside-cashier exports of txncore.so. No exception crosses the boundary.

#include "core_host.h"
#include "core_objects.h"
#include "outside/flows.h"
#include "outside/order_client.h"
#include "txncore/session.h"
#include "txncore/status.h"
#include "txncore/utilities.h"

#define OUTSIDE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace txncore;
using namespace txncore::outside;

namespace {

CashierArgs Args(const char* inst, const char* merch, const char* term, const char* amount, const char* currency) {
    CashierArgs a;
    a.institutionNo = inst;
    a.merchantNo = merch;
    a.terminalNo = term;
    a.amount = amount;
    a.currency = currency;
    return a;
}

}  // namespace

OUTSIDE_EXPORT int CardInOut(const char* institutionNo, const char* merchantNo, const char* terminalNo,
                             const char* operation, const char* amount, char* cardNo) noexcept try {
    sale::SaleHost& host = sale::CoreHost();
    return RunCardInOut(host, CoreObjects(), Args(institutionNo, merchantNo, terminalNo, amount, nullptr), cardNo,
                        TerminalCardReader(host));
} catch (...) {
    return -4;
}

OUTSIDE_EXPORT const char* CardInOut_char(const char* institutionNo, const char* merchantNo,
                                          const char* terminalNo, const char* operation,
                                          const char* amount) noexcept try {
    return TextResult(RunCardInOutText(sale::CoreHost(), CoreObjects(),
                                       Args(institutionNo, merchantNo, terminalNo, amount, nullptr)));
} catch (...) {
    return "-4";
}

OUTSIDE_EXPORT int CreateOrder_Client(const char* institutionNo, const char* merchantNo, const char* amount,
                                      const OnewayOrderInfo* info) noexcept try {
    SaleContext* ctx = GlobalContext();
    if (!ctx) return kNoObjects;
    const int r = CreateOrderClient(sale::CoreHost(), *ctx, institutionNo, merchantNo, amount, info);
    // The text is left for GetPayError; the pay status is the caller's.
    if (r != 1 && r != -1) SetPayError(FlowState(), "", "", ctx->ErrorText.c_str());
    return r;
} catch (...) {
    return -1;
}

OUTSIDE_EXPORT int OnewayPayment(const char* institutionNo, const char* merchantNo, const char* terminalNo,
                                 const char* amount, const char* currency, const OnewayOrderInfo* info,
                                 PayBckInfo* out) noexcept try {
    return RunOnewayPayment(sale::CoreHost(), CoreObjects(),
                            Args(institutionNo, merchantNo, terminalNo, amount, currency), info, out);
} catch (...) {
    return -5;
}

OUTSIDE_EXPORT const char* OnewayPayment_char(const char* institutionNo, const char* merchantNo,
                                              const char* terminalNo, const char* amount, const char* currency,
                                              const char* orderText, const char* goodsText) noexcept try {
    return TextResult(RunOnewayPaymentText(sale::CoreHost(), CoreObjects(),
                                           Args(institutionNo, merchantNo, terminalNo, amount, currency),
                                           orderText, goodsText));
} catch (...) {
    return "-5";
}

OUTSIDE_EXPORT int PayCash(const char* institutionNo, const char* merchantNo, const char* terminalNo,
                           const char* amount, const char* currency, const OnewayOrderInfo* info) noexcept try {
    return RunPayCash(sale::CoreHost(), CoreObjects(), Args(institutionNo, merchantNo, terminalNo, amount, currency),
                      info);
} catch (...) {
    return -1;
}

OUTSIDE_EXPORT const char* PayCash_char(const char* institutionNo, const char* merchantNo, const char* terminalNo,
                                        const char* amount, const char* currency, const char* orderText,
                                        const char* goodsText) noexcept try {
    return TextResult(RunPayCashText(sale::CoreHost(), CoreObjects(),
                                     Args(institutionNo, merchantNo, terminalNo, amount, currency), orderText,
                                     goodsText));
} catch (...) {
    return "-1";
}

OUTSIDE_EXPORT int PaymentInquire(const char* institutionNo, const char* merchantNo, const char* terminalNo,
                                  const char* amount, const char* currency, const char* outOrderNo,
                                  PayBckInfo* out) noexcept try {
    return RunPaymentInquire(sale::CoreHost(), CoreObjects(),
                             Args(institutionNo, merchantNo, terminalNo, amount, currency), outOrderNo, out);
} catch (...) {
    return -1;
}

OUTSIDE_EXPORT const char* PaymentInquire_char(const char* institutionNo, const char* merchantNo,
                                               const char* terminalNo, const char* amount, const char* currency,
                                               const char* outOrderNo, const char* blockText) noexcept try {
    return TextResult(RunPaymentInquireText(sale::CoreHost(), CoreObjects(),
                                            Args(institutionNo, merchantNo, terminalNo, amount, currency),
                                            outOrderNo, blockText));
} catch (...) {
    return "-1";
}

OUTSIDE_EXPORT int PaymentConfirm(const char* institutionNo, const char* merchantNo, const char* terminalNo,
                                  const char* orderNo, const char* amount, int printState) noexcept try {
    return RunPaymentConfirm(sale::CoreHost(), CoreObjects(), institutionNo, merchantNo, terminalNo, orderNo, amount,
                             printState);
} catch (...) {
    return 0;
}

OUTSIDE_EXPORT const char* PaymentConfirm_char(const char* institutionNo, const char* merchantNo,
                                               const char* terminalNo, const char* orderNo, const char* amount,
                                               const char* printState) noexcept try {
    const int state = printState ? std::atoi(printState) : 0;
    const int r = RunPaymentConfirm(sale::CoreHost(), CoreObjects(), institutionNo, merchantNo, terminalNo, orderNo,
                                    amount, state);
    return TextResult(StateToText(r));
} catch (...) {
    return "0";
}
