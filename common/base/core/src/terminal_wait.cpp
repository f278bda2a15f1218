#include "base/terminal_wait.h"

#include <chrono>

platform::WaitResult WaitForTerminal(platform::Event& terminal, const std::atomic<bool>* giveUp) {
    if (!giveUp) return terminal.Wait();
    // The flag is read after each wait too: a terminal that turns free just
    // after the owner went must not start a sale for it.
    while (!giveUp->load())
        if (terminal.Wait(std::chrono::milliseconds(50)) == platform::WaitResult::Signaled && !giveUp->load())
            return platform::WaitResult::Signaled;
    return platform::WaitResult::Timeout;
}
