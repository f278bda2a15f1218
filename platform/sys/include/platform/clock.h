#pragma once

#include <cstdint>

#include "platform/export.h"

namespace platform {

// A calendar time with milliseconds, as the original's SYSTEMTIME.
struct CalendarTime {
    std::uint16_t year;
    std::uint16_t month;      // 1..12
    std::uint16_t dayOfWeek;  // 0 Sunday .. 6 Saturday
    std::uint16_t day;        // 1..31
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint16_t milliseconds;
};

// The time in the machine's time zone (GetLocalTime) and in UTC (GetSystemTime).
PLATFORM_API CalendarTime LocalTimeNow();
PLATFORM_API CalendarTime UtcTimeNow();

// A seam for tests: while a time is set, LocalTimeNow gives it in every module
// of the process; nullptr gives the machine's clock back.
PLATFORM_API void SetLocalTimeForTests(const CalendarTime* fixed);

// Milliseconds since the machine started; the 32-bit form wraps after 49.7
// days, as GetTickCount does, so compare with unsigned differences.
PLATFORM_API std::uint32_t TickCount();
PLATFORM_API std::uint64_t TickCount64();

PLATFORM_API void SleepMs(std::uint32_t ms);
// The milliseconds this thread has asked SleepMs for so far: lets a benchmark
// tell a protocol's fixed pauses from the time spent waiting for peers.
PLATFORM_API std::uint64_t SleptMsOnThisThread();

}  // namespace platform
