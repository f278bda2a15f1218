#include "base/daily_log.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "base/host_context.h"
#include "base/local_time.h"
#include "platform/append_file.h"
#include "platform/paths.h"

namespace {

// Process-wide values of this kit are never destroyed: a background worker may still
// write a line while the process ends.
std::timed_mutex& logLock() {
    static std::timed_mutex& lock =
        *new std::timed_mutex;  // made once, even when two threads write their first lines together
    return lock;
}

}  // namespace

void WriteLog(const char* tag, const char* text) {
    try {
        const LocalTime now = NowLocal();
        char stamp[20];
        std::snprintf(stamp, sizeof stamp, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", now.year, now.month, now.day,
                      now.hour, now.minute, now.second);
        char name[40];
        std::snprintf(name, sizeof name, "log\\PClog%.4d%.2d%.2d.log", now.year, now.month, now.day);
        const std::string appDir = g_pubdata ? g_pubdata->m_strAppDir : std::string();
        const std::string user = g_pubdata ? g_pubdata->m_strUserId : std::string();
        const auto path = platform::JoinPath(appDir, name);

        std::string line;
        line.reserve(64 + user.size());
        line.append(stamp).append(" ").append(user).append(" ").append(tag ? tag : "(null)").append("  ");
        line.append(text ? text : "(null)");
        if (line.size() > static_cast<std::size_t>(kLogLineMax) - 1) line.resize(kLogLineMax - 1);
        line.push_back('\n');

        std::unique_lock<std::timed_mutex> hold(logLock(), std::chrono::milliseconds(10000));
        if (!hold.owns_lock()) return;
        // Today's file stays open between lines: several fall inside a payment,
        // and an open and close cost more than the line.
        (void)platform::AppendToFile(path, line);
    } catch (...) {
        // A log line is never worth failing the caller.
    }
}
