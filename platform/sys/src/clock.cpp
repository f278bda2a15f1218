#include "platform/clock.h"

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace platform {
namespace {

CalendarTime Make(bool local) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm parts{};
    if (local) localtime_r(&ts.tv_sec, &parts);
    else gmtime_r(&ts.tv_sec, &parts);
    CalendarTime t{};
    t.year = static_cast<std::uint16_t>(parts.tm_year + 1900);
    t.month = static_cast<std::uint16_t>(parts.tm_mon + 1);
    t.dayOfWeek = static_cast<std::uint16_t>(parts.tm_wday);
    t.day = static_cast<std::uint16_t>(parts.tm_mday);
    t.hour = static_cast<std::uint16_t>(parts.tm_hour);
    t.minute = static_cast<std::uint16_t>(parts.tm_min);
    // A leap second shows as 59, as the original never gives 60.
    t.second = static_cast<std::uint16_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
    t.milliseconds = static_cast<std::uint16_t>(ts.tv_nsec / 1000000);
    return t;
}

std::mutex& FixedLock() {
    static std::mutex m;
    return m;
}

std::optional<CalendarTime>& Fixed() {
    static std::optional<CalendarTime> t;
    return t;
}

}  // namespace

void SetLocalTimeForTests(const CalendarTime* fixed) {
    std::lock_guard<std::mutex> g(FixedLock());
    if (fixed) Fixed() = *fixed;
    else Fixed().reset();
}

CalendarTime LocalTimeNow() {
    {
        std::lock_guard<std::mutex> g(FixedLock());
        if (Fixed()) return *Fixed();
    }
    return Make(true);
}
CalendarTime UtcTimeNow() { return Make(false); }

namespace {
// SUITE_TICK_FILE names a file holding the tick count in decimal: a test sets
// the clock of the programs it starts by writing it. An unreadable file gives
// the machine's clock.
std::optional<std::uint64_t> TestTicks() {
    static const char* const file = std::getenv("SUITE_TICK_FILE");
    if (!file || !*file) return std::nullopt;
    FILE* f = std::fopen(file, "r");
    if (!f) return std::nullopt;
    unsigned long long v = 0;
    const int got = std::fscanf(f, "%llu", &v);
    std::fclose(f);
    if (got != 1) return std::nullopt;
    return std::uint64_t(v);
}
}  // namespace

std::uint64_t TickCount64() {
    if (auto t = TestTicks()) return *t;
    timespec ts{};
    // Boot time keeps counting while the machine sleeps, like the original.
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
}

std::uint32_t TickCount() { return static_cast<std::uint32_t>(TickCount64()); }

namespace {
thread_local std::uint64_t tSleptMs = 0;
}  // namespace

std::uint64_t SleptMsOnThisThread() { return tSleptMs; }

void SleepMs(std::uint32_t ms) {
    tSleptMs += ms;
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace platform
