#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "quicktill/cash_job.h"

namespace platform {
class Event;
}

// The quick-pay card sale without windows: the order created once, then the
// dial-up sale on the terminal with the order string the front end gave, the
// row marked paid or failed; and the voucher reprint. Both hold the terminal
// event and (with the sibling product) the core's keep-alive for their run and
// give them back on every path, exceptions included.
struct QuickPaySetup {
    TillOrder order;
    void* paymentLibrary = nullptr;
    platform::Event* terminalEvent = nullptr;
    const std::atomic<bool>* giveUpTerminal = nullptr;  // holds once the dialog goes
    bool siblingProduct = false;  // QSHOUYINPay: the keep-alive gives the port up
    std::string serviceTel;
    std::uint64_t cardWindow = 0, messageWindow = 0;  // where the core writes
    unsigned settleMs = 500;
};

class QuickPayJob {
public:
    QuickPayJob(QuickPaySetup setup, TillJobHooks hooks);
    // One attempt; true when paid. A retry after a failed sale goes straight
    // to the terminal with the same order string.
    bool Pay();
    // The voucher again on the terminal; true when printed.
    bool Reprint();

    const std::string& orderNo() const { return orderNo_; }
    const std::string& cardNo() const { return cardNo_; }
    // Tests: called at each step by name; an exception thrown there runs the
    // failure path.
    std::function<void(const char* step)> seam;

private:
    bool PayOnTerminal();
    void Step(const char* name) {
        if (seam) seam(name);
    }

    QuickPaySetup setup_;
    TillJobHooks hooks_;
    std::string orderNo_, printData_, cardNo_;
    bool created_ = false;
};
