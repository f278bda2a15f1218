#include "base/local_time.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>

namespace {

std::mutex& clockLock() {
    static std::mutex& lock = *new std::mutex;
    return lock;
}

std::shared_ptr<std::function<LocalTime()>>& clockOverride() {
    static std::shared_ptr<std::function<LocalTime()>>& clock =
        *new std::shared_ptr<std::function<LocalTime()>>;
    return clock;
}

LocalTime systemNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    lt.millisecond = static_cast<int>(ms);
    return lt;
}

}  // namespace

LocalTime NowLocal() {
    std::shared_ptr<std::function<LocalTime()>> clock;
    {
        std::lock_guard<std::mutex> hold(clockLock());
        clock = clockOverride();
    }
    return clock ? (*clock)() : systemNow();
}

void SetLocalClock(std::function<LocalTime()> clock) {
    std::lock_guard<std::mutex> hold(clockLock());
    if (clock)
        clockOverride() = std::make_shared<std::function<LocalTime()>>(std::move(clock));
    else
        clockOverride().reset();
}
