#pragma once

#include <atomic>

#include "base/terminal_wait.h"

// The shared terminal hold, except on a host without the terminal event: there
// quicktill's jobs fail, where the payment form's go on.
class TerminalEventHold {
public:
    explicit TerminalEventHold(platform::Event* event, const std::atomic<bool>* giveUp = nullptr)
        : hold_(event, giveUp), taken_(event && hold_.ok()) {}
    bool taken() const { return taken_; }

private:
    TerminalHold hold_;
    bool taken_;
};

// Stops the payment core's keep-alive for a job that needs the terminal port
// (when `hold`); when it goes it waits `settleMs` and starts it again, on
// every path that stopped it.
class KeepAliveHold {
public:
    KeepAliveHold(void* paymentLibrary, bool hold, unsigned settleMs = 0);
    ~KeepAliveHold();
    KeepAliveHold(const KeepAliveHold&) = delete;
    KeepAliveHold& operator=(const KeepAliveHold&) = delete;

private:
    using Fn = int (*)();
    Fn start_ = nullptr;
    unsigned settleMs_;
};
