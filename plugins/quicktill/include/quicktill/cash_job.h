#pragma once

#include <functional>
#include <optional>
#include <string>

#include "clientdb/records.h"

namespace clientdb {
class CClientDb;
}

// The pay dialogs' jobs without windows. They run on the dialog's worker;
// what they show goes through the hooks (posted to the dialog).
struct TillJobHooks {
    std::function<void(const std::string&)> status;   // the status line
    std::function<void(const std::string&)> error;    // the error line
    std::function<void(const std::string&)> message;  // the terminal's progress line
    std::function<void(const std::string&)> box;      // a warning for the operator
    std::function<void(const std::string&)> orderCreated;  // the address report of a new order
    std::function<void(const std::string&)> orderStored;   // a new order's rows are in the store
    // The front end took the payment of this order; its paid row is being
    // stored (told apart from the success line, which waits for the row).
    std::function<void(const std::string&)> accepted;
};

struct TillOrder {
    std::string url, merchantNo, userName, amount, dbPath;
    std::string orderRequest;          // the 1001 text
    clientdb::OfflineOrderHead head;   // the orders row without its number
};

// How one dialog names its order creation in the log and its lines.
struct OrderCreateTexts {
    const char* logTag;
    const char* bugType;   // the diagnostic row's kind
    const char* status;    // while the order is made
    const char* successTag;
    bool refusalOnStatus;  // a refusal: "交易失败!" and the progress line, else the error line
};
struct CreatedOrder {
    std::string orderNo, printData;
};
// The order on the front end (1001), then its goods and row into client.db
// (told at once) and the address report; nothing when it was not made (told
// as the texts say).
std::optional<CreatedOrder> CreateTillOrder(const TillOrder& order, const OrderCreateTexts& texts,
                                            const TillJobHooks& hooks);

// A new order's goods renamed and moved and its row inserted, as one unit.
void StoreNewOrderRows(clientdb::CClientDb& store, const clientdb::OfflineOrderHead& head, const std::string& orderNo);

using CashOrder = TillOrder;
using CashJobHooks = TillJobHooks;

class CashJob {
public:
    CashJob(CashOrder order, CashJobHooks hooks);
    // One attempt; true when the notice was accepted and the paid row stored.
    // A retry after a failed notice sends only the notice; after a failed row,
    // only the row is stored again.
    bool Run();
    const std::string& orderNo() const { return orderNo_; }
    bool orderCreated() const { return created_; }
    bool noticeAccepted() const { return noticeAccepted_; }  // the front end holds the payment

private:
    bool NotifyCashPaid();
    bool StorePaidRow();

    CashOrder order_;
    CashJobHooks hooks_;
    std::string orderNo_;
    bool created_ = false;
    bool noticeAccepted_ = false;
};

// The cash notice 1004: the amount in whole fen ("%.lf" of yuan x 100).
std::string CashNoticeRequest(const std::string& merchantNo, const std::string& orderNo, const std::string& amount,
                              const std::string& userName);
