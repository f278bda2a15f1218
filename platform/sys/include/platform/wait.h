#pragma once

#include <chrono>

namespace platform {

// Outcome of waiting on a mutex or events, in the order of the original's
// WAIT_OBJECT_0 / WAIT_ABANDONED / WAIT_TIMEOUT / WAIT_FAILED.
enum class [[nodiscard]] WaitResult {
    Signaled = 0,  // got it (a mutex is now held; an event was set)
    Abandoned,     // a mutex whose holder died without releasing it: now held by the caller
    Timeout,
    Failed,        // bad name, object unusable: see the object's error text
};

// A time-out meaning "no limit" (INFINITE).
inline constexpr std::chrono::milliseconds kWaitForever{-1};

inline const char* WaitResultText(WaitResult r) {
    switch (r) {
        case WaitResult::Signaled: return "signaled";
        case WaitResult::Abandoned: return "abandoned";
        case WaitResult::Timeout: return "timed out";
        case WaitResult::Failed: return "failed";
    }
    return "unknown";
}

}  // namespace platform
