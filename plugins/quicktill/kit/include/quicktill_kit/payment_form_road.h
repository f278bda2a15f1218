#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/plugin_abi.h"

struct HostContext;
namespace platform {
class Event;
}

// One collection through the payment form checkoutslip.so of the program
// directory, loaded for this payment only: the cashier's parameters by
// SetParam in its own order ("ORDERINFO" carries the block), the core and the
// terminal event by SetParamdll, the modal form, its result, the library freed.
struct PaymentFormCall {
    std::string programDir;
    std::vector<std::pair<std::string, std::string>> params;  // in the cashier's order
    const OrderInfoBlock* block = nullptr;
    void* paymentLibrary = nullptr;
    platform::Event* terminalEvent = nullptr;
    std::uint64_t parent = 0;
    HostContext* ctx = nullptr;
    PayWayList* payWays = nullptr;
};

struct PaymentFormOutcome {
    bool shown = false;
    bool paid = false;
    int payWay = -1;      // the pay-way code GetPayResult wrote
    std::string warning;  // names the library and what it lacks; empty when shown
};

PaymentFormOutcome RunPaymentForm(const PaymentFormCall& call);
