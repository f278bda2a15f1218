#pragma once

#include <ctime>

// Noon of a local calendar day: a clock for the views' date arithmetic.
inline std::time_t LocalNoon(int y, int m, int d) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}
