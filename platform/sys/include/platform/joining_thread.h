#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "platform/event.h"
#include "platform/export.h"

namespace platform {

// Tells a worker that its owner wants it to end.
class StopFlag {
public:
    bool requested() const { return stop_.load(std::memory_order_acquire); }
    void request() { stop_.store(true, std::memory_order_release); }

private:
    std::atomic<bool> stop_{false};
};

// A thread that belongs to its object: the destructor asks it to stop and
// joins it. JoinFor waits a bounded time (the original's wait on a thread
// handle) and leaves a thread that does not end running, to be joined later.
class PLATFORM_API JoiningThread {
public:
    JoiningThread() = default;
    explicit JoiningThread(std::function<void(const StopFlag&)> body);
    ~JoiningThread();
    JoiningThread(JoiningThread&&) noexcept = default;
    JoiningThread& operator=(JoiningThread&& other) noexcept;
    JoiningThread(const JoiningThread&) = delete;
    JoiningThread& operator=(const JoiningThread&) = delete;

    bool joinable() const { return thread_.joinable(); }
    void RequestStop();
    // True when the thread has ended (and is joined) within `timeout`.
    bool JoinFor(std::chrono::milliseconds timeout);
    void Join();

private:
    struct Shared {
        StopFlag stop;
        Event done{Event::Reset::Manual};
    };
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace platform
