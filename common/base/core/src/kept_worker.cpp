#include "base/kept_worker.h"

#include <utility>

void KeptWorker::Stop() {
    std::thread ending;
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
        ending = std::move(thread_);
    }
    wake_.notify_all();
    if (ending.joinable()) ending.join();
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = false;
}

void KeptWorker::Start() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void KeptWorker::Post(std::function<void()> job) {
    {
        std::unique_lock<std::mutex> hold(lock_);
        // One job at a time: a second waits for the first to be taken.
        wake_.wait(hold, [this] { return !job_; });
        job_ = std::move(job);
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
}

void KeptWorker::Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    wake_.wait(hold, [this] { return !job_ && !running_; });
}

bool KeptWorker::WaitFor(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(lock_);
    return wake_.wait_for(hold, limit, [this] { return !job_ && !running_; });
}

bool KeptWorker::Busy() const {
    std::lock_guard<std::mutex> hold(lock_);
    return job_ || running_;
}

void KeptWorker::Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return stop_ || job_; });
        if (!job_) return;  // stopped with nothing left
        std::function<void()> job = std::move(job_);
        job_ = nullptr;
        running_ = true;
        hold.unlock();
        wake_.notify_all();  // a Post waiting for the slot
        job();
        job = nullptr;  // what it holds goes before it counts as done
        hold.lock();
        running_ = false;
        wake_.notify_all();  // a Wait
    }
}
