#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/clock.h"

// Today's log of a program directory (log/PClog<yyyymmdd>.log).
inline std::string ReadDailyLog(const std::filesystem::path& programDir) {
    const auto now = platform::LocalTimeNow();
    char name[40];
    std::snprintf(name, sizeof name, "log/PClog%.4d%.2d%.2d.log", now.year, now.month, now.day);
    std::ifstream in(programDir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
