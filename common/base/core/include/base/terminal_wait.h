#pragma once

#include <atomic>

#include "platform/event.h"

// Takes the host's terminal event, which another job may hold for as long as
// its sale takes: the wait and the clear are one step, so of two jobs waiting
// at once only one reaches the terminal. Once `giveUp` holds the wait ends as
// Timeout, even with the terminal free: the waiter has taken nothing and
// charged nothing. Without `giveUp` it waits unlimited.
platform::WaitResult WaitForTerminal(platform::Event& terminal, const std::atomic<bool>* giveUp);

// The terminal event for one job: taken as WaitForTerminal does, given back on
// every way out. ok() is false when the wait ended without the event, as it
// does once `giveUp` holds. A host without the event serialises nothing.
class TerminalHold {
public:
    explicit TerminalHold(platform::Event* e, const std::atomic<bool>* giveUp = nullptr);
    ~TerminalHold();
    TerminalHold(const TerminalHold&) = delete;
    TerminalHold& operator=(const TerminalHold&) = delete;
    bool ok() const { return ok_; }

private:
    platform::Event* e_;
    bool ok_ = false;
};
