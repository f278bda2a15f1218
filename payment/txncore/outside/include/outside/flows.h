#pragma once

// The outside-cashier exports as flows over the card road's host: card read,
// one-step payment, cash payment, inquiry and print confirmation. Each works
// on the library's current transaction objects.

#include <memory>
#include <string>

#include "outside/card_read.h"
#include "outside/records.h"
#include "sale/host.h"
#include "sale/order_notify.h"

namespace txncore::outside {

// The current set of transaction objects; all three or none.
struct TxnObjects {
    TxnOrderRecord* order = nullptr;
    TermIdentityEx* id = nullptr;
    SaleContext* ctx = nullptr;
    explicit operator bool() const { return order && id && ctx; }
};

class ObjectStore {
public:
    virtual ~ObjectStore() = default;
    virtual TxnObjects current() = 0;
    // A new set in place of the earlier one; empty when it cannot be made.
    virtual TxnObjects fresh() = 0;
    virtual void release() = 0;
    // The notification block of the current set: the notification thread
    // shares it, so it outlives the set however long the thread runs.
    virtual std::shared_ptr<sale::NotifyBlock> notify() = 0;
};

// An export called without transaction objects.
inline constexpr int kNoObjects = -99;

struct CashierArgs {
    const char* institutionNo = nullptr;
    const char* merchantNo = nullptr;
    const char* terminalNo = nullptr;
    const char* amount = nullptr;
    const char* currency = nullptr;
};

// 0 card read (masked number into cardOut, unterminated, at most 24
// characters); -1 bad amount; -2 no terminal; -3 sign-in; -4 card not read.
int RunCardInOut(sale::SaleHost& host, ObjectStore& store, const CashierArgs& a, char* cardOut,
                 const CardReader& reader);
// "|" masked number "|", or "-1" ... "-4".
std::string RunCardInOutText(sale::SaleHost& host, ObjectStore& store, const CashierArgs& a);

// 0 paid; -1 order; -3 PIN; -5 sale; -4 notification; -7 voucher; -99 no objects.
int RunOnewayPayment(sale::SaleHost& host, ObjectStore& store, const CashierArgs& a, const OnewayOrderInfo* info,
                     PayBckInfo* out);
// The result text, or the status text ("-99" also for unreadable order or
// goods texts, "-2" sign-in).
std::string RunOnewayPaymentText(sale::SaleHost& host, ObjectStore& store, const CashierArgs& a,
                                 const char* orderText, const char* goodsText);

// 0 paid; -1 amount or order; -4 notification not started; -5 cash state.
int RunPayCash(sale::SaleHost& host, ObjectStore& store, const CashierArgs& a, const OnewayOrderInfo* info);
// "0", "-1" amount, "-2" order refused, "-4", "-5", "-99" unreadable texts.
std::string RunPayCashText(sale::SaleHost& host, ObjectStore& store, const CashierArgs& a,
                           const char* orderText, const char* goodsText);

// 0 found, block filled; -1 not found or failed; -99 no objects.
int RunPaymentInquire(sale::SaleHost& host, ObjectStore& store, const CashierArgs& a, const char* outOrderNo,
                      PayBckInfo* out);
// "0" found; "-1"; "-99" no objects or an unreadable 17-field text.
std::string RunPaymentInquireText(sale::SaleHost& host, ObjectStore& store, const CashierArgs& a,
                                  const char* outOrderNo, const char* blockText);

// 0 (a failed upload is only recorded for GetPayError); -99 no objects.
int RunPaymentConfirm(sale::SaleHost& host, ObjectStore& store, const char* institutionNo, const char* merchantNo,
                      const char* terminalNo, const char* orderNo, const char* amount, int printState);

// The cash payment's notification texts.
void FillCashPayState(SaleContext& ctx);

}  // namespace txncore::outside
