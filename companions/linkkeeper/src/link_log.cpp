#include "linkkeeper/link_log.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "platform/paths.h"

namespace linkkeeper {

namespace {
std::mutex& baseLock() {
    static std::mutex m;
    return m;
}
std::filesystem::path& baseDir() {
    static std::filesystem::path dir;
    return dir;
}
}  // namespace

void SetLogBaseDirectory(const std::filesystem::path& dir) {
    std::lock_guard<std::mutex> g(baseLock());
    baseDir() = dir;
}

void WriteLinkLog(const char* message, const char* detail) {
    try {
        const platform::CalendarTime t = platform::LocalTimeNow();
        char name[64];
        std::snprintf(name, sizeof name, "log\\linkkeeperlog%.4d%.2d%.2d.log", t.year, t.month, t.day);
        std::filesystem::path base;
        {
            std::lock_guard<std::mutex> g(baseLock());
            base = baseDir();
        }
        if (base.empty()) base = platform::ProgramDir();
        const auto path = platform::JoinPath(base, name);
        char stamp[48];
        std::snprintf(stamp, sizeof stamp, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.year, t.month, t.day, t.hour,
                      t.minute, t.second);
        std::string line = stamp;
        line.append(" ").append(message ? message : "").append(" ").append(detail ? detail : "").append("\n");
        FILE* f = std::fopen(path.c_str(), "a");
        if (!f) return;
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    } catch (...) {
        // A log line is never worth failing the forward.
    }
}

}  // namespace linkkeeper
