#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "base/plugin_abi.h"
#include "quicktill/cash_job.h"

namespace platform {
class Event;
}

// The bank-card sale without windows. The order is made once (offline by
// the payment core on the pass-through road, else by 1001), then the sale
// runs on the terminal: POSP_Sale with the order block (a 9 is reversed), or
// do_brisko_sale with the order string of the 1001 answer. The terminal
// event and (with the sibling product) the keep-alive are held for the run
// and given back on every path.
struct BankpaySetup {
    TillOrder order;
    std::string terminalNo;
    void* paymentLibrary = nullptr;
    platform::Event* terminalEvent = nullptr;
    const std::atomic<bool>* giveUpTerminal = nullptr;  // holds once the dialog goes
    bool siblingProduct = false;    // QSHOUYINPay
    double largeAmountLimit = 0.0;  // 0: none
    std::string serviceTel;
    OrderInfoBlock block{};
    std::string pospJson;
    std::uint64_t cardWindow = 0, messageWindow = 0;  // where the core writes
    unsigned settleMs = 500;
};

class BankpayJob {
public:
    enum Road { kPinPad = 0, kPassThrough = 1 };
    BankpayJob(BankpaySetup setup, TillJobHooks hooks);
    // One attempt on the road; true when paid. A retry pays the same order.
    bool Pay(int road);
    // The voucher of the paid sale again; true when printed.
    bool Reprint(int road);

    const std::string& orderNo() const { return orderNo_; }
    const std::string& cardNo() const { return cardNo_; }
    const std::string& pospJson() const { return setup_.pospJson; }
    int saleResult() const { return saleResult_; }
    // Tests: called at each step by name; an exception thrown there runs the
    // failure path.
    std::function<void(const char* step)> seam;

private:
    bool CreateOffline();
    bool PayOnTerminal(int road);
    void Step(const char* name) {
        if (seam) seam(name);
    }

    BankpaySetup setup_;
    TillJobHooks hooks_;
    std::string orderNo_, printData_, cardNo_;
    bool created_ = false;
    int saleResult_ = 999999;
};

// The large-amount flag of a sale: 1 when there is a limit and the amount
// reaches it.
int LargeAmountFlagOf(double amount, double limit);
