#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace base_detail {

// One worker thread running queued jobs in order. The worker starts with the first
// job; the destructor drops what has not started and joins the worker.
class BackgroundQueue {
public:
    BackgroundQueue() = default;
    ~BackgroundQueue() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
            jobs_.clear();
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    bool post(std::function<void()> job) {
        std::lock_guard<std::mutex> hold(lock_);
        if (stop_) return false;
        jobs_.push_back(std::move(job));
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        wake_.notify_all();
        return true;
    }

    void waitIdle() {
        std::unique_lock<std::mutex> hold(lock_);
        idle_.wait(hold, [this] { return jobs_.empty() && !busy_; });
    }

private:
    void run() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            hold.unlock();
            try {
                job();
            } catch (...) {
                // A report never takes the worker down.
            }
            hold.lock();
            busy_ = false;
            if (jobs_.empty()) idle_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread worker_;  // declared last: joined before the queue goes
};

}  // namespace base_detail
