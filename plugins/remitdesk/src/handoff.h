#pragma once

#include <mutex>
#include <utility>

// What a page's worker leaves for the UI thread, which takes it when the
// worker's message arrives.
template <class T>
class Handoff {
public:
    void Put(T value) {
        std::lock_guard<std::mutex> hold(lock_);
        value_ = std::move(value);
    }
    T Take() {
        std::lock_guard<std::mutex> hold(lock_);
        return std::move(value_);
    }

private:
    std::mutex lock_;
    T value_{};
};
