#pragma once

#include <atomic>

namespace platform {
class Event;
}

// Takes the terminal event for a job (WaitForTerminal's one-step take); when the
// hold goes it sets the event again, exactly when it took it. The wait has no
// limit unless `giveUp` ends it (the job's dialog goes): nothing is taken then.
class TerminalEventHold {
public:
    explicit TerminalEventHold(platform::Event* event, const std::atomic<bool>* giveUp = nullptr);
    ~TerminalEventHold();
    TerminalEventHold(const TerminalEventHold&) = delete;
    TerminalEventHold& operator=(const TerminalEventHold&) = delete;
    bool taken() const { return taken_; }

private:
    platform::Event* event_;
    bool taken_ = false;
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
