// The pass-through exports of txncore.so, the offline order number and the
// T+0 query. No exception crosses the boundary.

#include "core_posp_host.h"
#include "passthrough/offline_order.h"
#include "passthrough/t0_query.h"
#include "passthrough/transactions.h"

#define POSP_EXPORT extern "C" __attribute__((visibility("default")))

using namespace txncore::posp;

namespace {

int Run(PospKind kind, const PospArgs& a, int onException) noexcept {
    try {
        return RunPospExport(CorePospHost(), kind, a);
    } catch (...) {
        return onException;
    }
}

PospArgs SaleForm(const char* op, const char* url, const char* inst, const char* merch, const char* term,
                  const char* biz, const char* amount, const char* currency, const char* orderNo,
                  const char* orderText, char* result) {
    PospArgs a;
    a.operatorName = op;
    a.url = url;
    a.institutionNo = inst;
    a.merchantNo = merch;
    a.terminalNo = term;
    a.businessCode = biz;
    a.amount = amount;
    a.currency = currency;
    a.orderNo = orderNo;
    a.orderText = orderText;
    a.result = result;
    return a;
}

PospArgs VoidForm(const char* op, const char* url, const char* inst, const char* merch, const char* term,
                  const char* currency, const char* biz, const char* voucher, const char* orderNo,
                  const char* orderText, char* result) {
    PospArgs a = SaleForm(op, url, inst, merch, term, biz, nullptr, currency, orderNo, orderText, result);
    a.priorVoucher = voucher;
    return a;
}

PospArgs ShortForm(const char* op, const char* url, const char* inst, const char* merch, const char* term,
                   const char* biz, char* result) {
    return SaleForm(op, url, inst, merch, term, biz, nullptr, nullptr, nullptr, nullptr, result);
}

}  // namespace

POSP_EXPORT int POSP_Sale(const char* op, const char* url, const char* inst, const char* merch, const char* term,
                          const char* biz, const char* amount, const char* currency, const char* orderNo,
                          const char* orderText, char* result, int flag) noexcept {
    PospArgs a = SaleForm(op, url, inst, merch, term, biz, amount, currency, orderNo, orderText, result);
    a.flag = flag;
    return Run(PospKind::Sale, a, -4);
}

POSP_EXPORT int POSP_Sale_IC(const char* op, const char* url, const char* inst, const char* merch,
                             const char* term, const char* biz, const char* amount, const char* currency,
                             const char* orderNo, const char* orderText, char* result) noexcept {
    return Run(PospKind::SaleIc, SaleForm(op, url, inst, merch, term, biz, amount, currency, orderNo, orderText, result),
               -3);
}

POSP_EXPORT int POSP_QuickPay(const char* op, const char* url, const char* inst, const char* merch,
                              const char* term, const char* biz, const char* amount, const char* currency,
                              const char* orderNo, const char* orderText, char* result) noexcept {
    return Run(PospKind::QuickPay,
               SaleForm(op, url, inst, merch, term, biz, amount, currency, orderNo, orderText, result), -3);
}

POSP_EXPORT int POSP_reverse(const char* op, const char* url, const char* inst, const char* merch,
                             const char* term, const char* biz, const char* amount, const char* currency,
                             const char* orderNo, const char* orderText, char* result) noexcept {
    return Run(PospKind::Reverse,
               SaleForm(op, url, inst, merch, term, biz, amount, currency, orderNo, orderText, result), -1);
}

POSP_EXPORT int POSP_Void(const char* op, const char* url, const char* inst, const char* merch, const char* term,
                          const char* currency, const char* biz, const char* voucher, const char* orderNo,
                          const char* orderText, char* result) noexcept {
    return Run(PospKind::Void, VoidForm(op, url, inst, merch, term, currency, biz, voucher, orderNo, orderText, result),
               -3);
}

POSP_EXPORT int POSP_Void_IC(const char* op, const char* url, const char* inst, const char* merch,
                             const char* term, const char* currency, const char* biz, const char* voucher,
                             const char* orderNo, const char* orderText, char* result) noexcept {
    return Run(PospKind::VoidIc,
               VoidForm(op, url, inst, merch, term, currency, biz, voucher, orderNo, orderText, result), -4);
}

POSP_EXPORT int POSP_Return(const char* op, const char* url, const char* inst, const char* merch,
                            const char* term, const char* currency, const char* biz, const char* amount,
                            const char* reference, const char* priorDate, const char* orderNo,
                            const char* orderText, char* result) noexcept {
    PospArgs a = SaleForm(op, url, inst, merch, term, biz, amount, currency, orderNo, orderText, result);
    a.priorReference = reference;
    a.priorDate = priorDate;
    return Run(PospKind::Return, a, -3);
}

POSP_EXPORT int POSP_Signin(const char* op, const char* url, const char* inst, const char* merch,
                            const char* term, const char* biz, char* result) noexcept {
    return Run(PospKind::Signin, ShortForm(op, url, inst, merch, term, biz, result), -3);
}

POSP_EXPORT int POSP_Query(const char* op, const char* url, const char* inst, const char* merch, const char* term,
                           const char* biz, char* result) noexcept {
    return Run(PospKind::Query, ShortForm(op, url, inst, merch, term, biz, result), -3);
}

POSP_EXPORT int POSP_Query_IC(const char* op, const char* url, const char* inst, const char* merch,
                              const char* term, const char* biz, char* result) noexcept {
    return Run(PospKind::QueryIc, ShortForm(op, url, inst, merch, term, biz, result), -3);
}

POSP_EXPORT int POSP_Settle(const char* op, const char* url, const char* inst, const char* merch,
                            const char* term, const char* biz, char* result) noexcept {
    return Run(PospKind::Settle, ShortForm(op, url, inst, merch, term, biz, result), -3);
}

POSP_EXPORT int POSP_RePrint(const char* op, const char* url, const char* inst, const char* merch,
                             const char* term, const char* biz, const char* voucher, const char* orderNo,
                             char* result) noexcept {
    try {
        PospArgs a = ShortForm(op, url, inst, merch, term, biz, result);
        a.priorVoucher = voucher;
        a.orderNo = orderNo;
        return RunPospReprint(CorePospHost(), a);
    } catch (...) {
        return -4;
    }
}

POSP_EXPORT int OfflineCreateOrder(char* buffer) noexcept {
    try {
        return txncore::posp::OfflineCreateOrder(CorePospHost(), buffer);
    } catch (...) {
        return -1;
    }
}

POSP_EXPORT int do_T0Query(const char* merchantNo, const char* terminalNo, const char* amount, const char* url,
                           char* out) noexcept {
    try {
        std::string text;
        const int r = RunT0Query(CorePospHost().base(), merchantNo, terminalNo, amount, url, text);
        CopyT0Output(text, out);
        return r;
    } catch (...) {
        return -2;
    }
}
