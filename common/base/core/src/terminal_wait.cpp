#include "base/terminal_wait.h"

#include <chrono>

platform::WaitResult WaitForTerminal(platform::Event& terminal, const std::atomic<bool>* giveUp) {
    if (!giveUp) return terminal.Take();
    while (!giveUp->load()) {
        if (terminal.Take(std::chrono::milliseconds(50)) != platform::WaitResult::Signaled) continue;
        // A terminal taken just after the owner went starts no sale for it.
        if (!giveUp->load()) return platform::WaitResult::Signaled;
        terminal.Set();
        break;
    }
    return platform::WaitResult::Timeout;
}

TerminalHold::TerminalHold(platform::Event* e, const std::atomic<bool>* giveUp) : e_(e) {
    if (!e_) {
        ok_ = !(giveUp && giveUp->load());
        return;
    }
    ok_ = WaitForTerminal(*e_, giveUp) == platform::WaitResult::Signaled;
}

TerminalHold::~TerminalHold() {
    if (e_ && ok_) e_->Set();
}
