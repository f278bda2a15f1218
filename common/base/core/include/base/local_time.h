#pragma once

#include <functional>

// The local wall-clock time, read in one place so that texts, heads and the daily
// log agree, and so that tests can set the clock (for example across midnight).
struct LocalTime {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

LocalTime NowLocal();

// Replaces the clock of this module; an empty function restores the system clock.
void SetLocalClock(std::function<LocalTime()> clock);
