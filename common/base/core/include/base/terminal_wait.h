#pragma once

#include <atomic>

#include "platform/event.h"

// Waits for the host's terminal event, which another job may hold for as long
// as its sale takes. Once `giveUp` holds the wait ends as Timeout, even with
// the terminal free: the waiter has taken nothing and charged nothing.
// Without `giveUp` it waits unlimited.
platform::WaitResult WaitForTerminal(platform::Event& terminal, const std::atomic<bool>* giveUp);
