#include "base/terminal_wait.h"

#include <chrono>

platform::WaitResult WaitForTerminal(platform::Event& terminal, const std::atomic<bool>* giveUp) {
    if (!giveUp) return terminal.Wait();
    platform::WaitResult r;
    while ((r = terminal.Wait(std::chrono::milliseconds(50))) == platform::WaitResult::Timeout && !giveUp->load()) {
    }
    return r;
}
