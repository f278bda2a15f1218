#pragma once

// The prepaid-card objects of one payment: what the card-in learns and the
// following sale or void uses, and the library-wide slot that holds them
// between the two calls.

#include <cstdint>
#include <memory>
#include <string>

#include "prepaid/message.h"
#include "sale/order_notify.h"
#include "txncore/records.h"

namespace txncore::prepaid {

// The card-flow context with what the prepaid road keeps beside it.
struct PrepaidContext {
    SaleContext sale;
    int requestKind = 0;
    bool noCard = false;
    const char* amountText = nullptr;  // the caller's, shown by the terminal only
    std::string referenceNo, txnTime, txnDate, trace;
    BalanceTexts balance;
    std::uint8_t oldPin[8] = {}, newPin[8] = {}, repeatPin[8] = {};
    // The order-state notification writes here, never into the context: the
    // thread holds its own reference, so a late reply finds it alive.
    std::shared_ptr<sale::NotifyBlock> notify = std::make_shared<sale::NotifyBlock>();

    PrepaidContext() = default;
    PrepaidContext(const PrepaidContext&) = delete;
    PrepaidContext& operator=(const PrepaidContext&) = delete;
    ~PrepaidContext() { WipeSecrets(); }
    void WipeSecrets();
};

struct PrepaidObjects {
    TxnOrderRecord order;
    TermIdentityEx id{};
    PrepaidContext ctx;
};

// 0 created; -1 not created. An earlier set is replaced (its owner may still
// hold it: each set is shared).
int AllocStoredvalueObjects();
// Releases the cached set; 0, also when nothing is cached.
int DeleteStoredvalueVal();
// The cached set, or null.
std::shared_ptr<PrepaidObjects> CachedObjects();

}  // namespace txncore::prepaid
