#include "quicktill/kept_worker.h"

#include <utility>

KeptWorker::~KeptWorker() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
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

void KeptWorker::Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return stop_ || job_; });
        if (!job_) return;  // stopped with nothing left
        std::function<void()> job = std::move(job_);
        job_ = nullptr;
        hold.unlock();
        wake_.notify_all();  // a Post waiting for the slot
        job();
        hold.lock();
    }
}
