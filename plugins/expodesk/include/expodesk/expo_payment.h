#pragma once

#include <cstdint>
#include <string>

#include "base/plugin_abi.h"
#include "expodesk/order_documents.h"

struct HostContext;
namespace platform {
class Event;
}

// The payment form's library beside the host's program.
inline constexpr const char* kPayFormLibrary = "checkoutslip.so";

// Whether any pay way this cashier hands on is open: bank card, cash, member
// card, prepaid card, card-less prepaid card, wallet (not WeChat or Alipay).
bool AnyPayWayOpen(const HostContext& ctx);

// The T+0 available amount after a payment of `total`: "0.00" when it was
// smaller, else the difference ("%.2lf").
std::string T0AvailableAfter(const std::string& available, const std::string& total);

// A value handed on as one decimal digit.
std::string SingleDigit(int value);

// What one payment hands the form, besides the documents.
struct PayHandOff {
    std::string fee, total, money;
    bool walletOpen = false;
    int checkPos = 0, limitIp = 0;
    void* paymentLibrary = nullptr;
    platform::Event* terminalEvent = nullptr;
};

struct PayOutcome {
    std::string failure;  // the library or export that was missing; empty when the form ran
    bool paid = false;
    int payWay = -1;
};

// Loads the form for this one payment, hands over the pairs in their order
// and the two handles, runs it and reads the result, then frees it. A missing
// library or export runs nothing and names itself in `failure`.
PayOutcome RunPayForm(const std::string& programDir, const OrderDocuments& docs, const PayHandOff& h,
                      std::uint64_t parent, HostContext* ctx, PayWayList* payWays);
