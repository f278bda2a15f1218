#pragma once

// The bank-card sale from the caller's order to the voucher and the
// order-state notification.

#include <string>

#include "sale/host.h"

namespace txncore::sale {

struct SaleArgs {
    const char* userName = nullptr;
    const char* callerSerial = nullptr;
    const char* institutionNo = nullptr;
    const char* frontEndUrl = nullptr;
    const char* sysParams = nullptr;
    char* bankCode3 = nullptr;  // out: 3 bytes, no terminator
    int* bankCodeLength = nullptr;
    char* cardNo20 = nullptr;  // out: 20 bytes, the masked card number
    int largeAmountFlag = 0;
};

// 1 done; -1 no terminal; -2 sign-in; -3 card or stored keys; -4 PIN; -5 sale
// request; -6 notification not started; -7 voucher; -8 large-amount input.
int RunBankCardSale(SaleHost& host, const SaleArgs& args);

// The store row that marks an order whose sale was sent and never answered.
inline constexpr const char* kUnknownSaleRow = "SaleOutcomeUnknown";

}  // namespace txncore::sale
