#pragma once

#include <functional>
#include <string>

#include "clientdb/records.h"

// The cash payment without windows: the order created on the front end once
// (1001, its goods and row into client.db), then the cash notice (1004) and
// the row marked paid or failed. Runs on the dialog's worker; what it shows
// goes through the hooks.
struct CashJobHooks {
    std::function<void(const std::string&)> status;  // the status line
    std::function<void(const std::string&)> error;   // the error line
    std::function<void(const std::string&)> box;     // a warning for the operator
    std::function<void(const std::string&)> orderCreated;  // the address report of a new order
};

struct CashOrder {
    std::string url, merchantNo, userName, amount, dbPath;
    std::string orderRequest;          // the 1001 text
    clientdb::OfflineOrderHead head;   // the orders row without its number
};

class CashJob {
public:
    CashJob(CashOrder order, CashJobHooks hooks);
    // One attempt; true when the notice was accepted. A retry after a failed
    // notice sends only the notice.
    bool Run();
    const std::string& orderNo() const { return orderNo_; }
    bool orderCreated() const { return created_; }

private:
    bool CreateOrder();
    bool NotifyCashPaid();

    CashOrder order_;
    CashJobHooks hooks_;
    std::string orderNo_;
    bool created_ = false;
};

// The cash notice 1004: the amount in whole fen ("%.lf" of yuan x 100).
std::string CashNoticeRequest(const std::string& merchantNo, const std::string& orderNo, const std::string& amount,
                              const std::string& userName);
