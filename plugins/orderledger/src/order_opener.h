#pragma once

#include <functional>
#include <string>

#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "platform/ui/types.h"

// What a row (or the pending web order) gives the opening.
struct OrderToOpen {
    std::string orderNo, typeText, payWayText, note;
    bool pay = false;
};

// What the host handed the ledger, as the opening passes it on.
struct OpenerContext {
    HostContext* ctx = nullptr;
    const PayWayList* payWays = nullptr;
    platform::ui::Hwnd hostWindow = 0;
    platform::ui::Hwnd listWindow = 0;
    std::string appendValue;
    int checkPos = 0;
    int limitIp = 1;
    void* txnModule = nullptr;
    void* terminalEvent = nullptr;
};

// POSTs "no=<order>" to the web address's "ClientViewServlet?": true when
// the answer tells of a voucher (anything but no answer or a leading '1').
bool LookUpVoucher(const std::string& webAddress, const std::string& orderNo);

// Opens an order: the host's own functions for external payouts and fund
// collections, else the order detail viewer for the one call; a payment the
// viewer asks for runs the payment form over it.
class OrderOpener {
public:
    explicit OrderOpener(std::function<OpenerContext()> context) : context_(std::move(context)) {}
    void Open(const OrderToOpen& order);
    // WM_PAY_SAVED_ORDER from the viewer: d&s&a and its goods page.
    void Pay(const std::string& amounts, platform::ui::Hwnd goodsPage);
    // The voucher lookup, replaceable by tests: true when a voucher exists.
    std::function<bool(const std::string& orderNo)> lookupVoucher;
    int lookups() const { return lookups_; }

private:
    int VoucherState(const OrderToOpen& order);
    bool LookUp(const std::string& orderNo);
    std::function<OpenerContext()> context_;
    std::string current_, note_;
    std::string voucherOrder_;
    int voucherState_ = 0;
    int lookups_ = 0;
    void (*close_)(int) = nullptr;  // the viewer's Close while it is open
};
