#include "platform/joining_thread.h"

namespace platform {

JoiningThread::JoiningThread(std::function<void(const StopFlag&)> body) : shared_(std::make_shared<Shared>()) {
    thread_ = std::thread([shared = shared_, body = std::move(body)] {
        // Set on every way out of the body.
        struct Done {
            Event& e;
            ~Done() { e.Set(); }
        } done{shared->done};
        body(shared->stop);
    });
}

JoiningThread::~JoiningThread() {
    RequestStop();
    Join();
}

JoiningThread& JoiningThread::operator=(JoiningThread&& other) noexcept {
    if (this != &other) {
        RequestStop();
        Join();
        shared_ = std::move(other.shared_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

void JoiningThread::RequestStop() {
    if (shared_) shared_->stop.request();
}

bool JoiningThread::JoinFor(std::chrono::milliseconds timeout) {
    if (!thread_.joinable()) return true;
    if (std::this_thread::get_id() == thread_.get_id()) return false;
    if (shared_->done.Wait(timeout) != WaitResult::Signaled) return false;
    thread_.join();
    return true;
}

void JoiningThread::Join() {
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
}

}  // namespace platform
