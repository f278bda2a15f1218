#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/export.h"
#include "platform/wait.h"

namespace platform {

// An event of this process (CreateEvent without a name). A manual-reset event
// stays set until Reset and releases every waiter; an auto-reset event releases
// one waiter and clears itself.
class PLATFORM_API Event {
public:
    enum class Reset { Manual, Auto };
    explicit Event(Reset kind = Reset::Manual, bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Clear();  // ResetEvent
    bool IsSet() const;
    WaitResult Wait(std::chrono::milliseconds timeout = kWaitForever);
    // Waits as Wait does and clears the event in the same step, whatever its
    // kind: of several waiters on one set, exactly one takes it.
    WaitResult Take(std::chrono::milliseconds timeout = kWaitForever);
    // Threads in a wait on it now, so a test can hold its waiters there.
    std::size_t Waiting() const;

    struct State;

private:
    friend PLATFORM_API std::optional<std::size_t> WaitAny(const std::vector<Event*>&, std::chrono::milliseconds);
    static std::optional<std::size_t> WaitOn(const std::vector<Event*>& events, std::chrono::milliseconds timeout,
                                             bool clearAny);
    std::shared_ptr<State> state_;
};

// Waits until one of the events is set (WaitForMultipleObjects, wait-all off):
// the index of the first set one, which an auto-reset event then clears; nothing
// on time-out or for an empty list.
PLATFORM_API std::optional<std::size_t> WaitAny(const std::vector<Event*>& events,
                                                std::chrono::milliseconds timeout = kWaitForever);

}  // namespace platform
