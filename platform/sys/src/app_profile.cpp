/*
 * Keeps an application's settings as registry values under the current user. Each getter and
 * writer builds its path anew through SectionPath, which takes a process-wide key name guarded by
 * a mutex, so a name set later applies from the next call on. Reads answer with the caller's
 * fallback when opening or querying fails, while writes create the key first.
 */
#include "platform/app_profile.h"

#include <cstdint>
#include <mutex>

#include "platform/registry.h"

namespace platform {

namespace {
std::mutex& KeyLock() {
    static std::mutex m;
    return m;
}
// Use only with KeyLock held.
std::string& Key() {
    static std::string key;
    return key;
}
}  // namespace

void SetProfileRegistryKey(const std::string& key) {
    std::lock_guard<std::mutex> hold(KeyLock());
    Key() = key;
}

std::string ProfileRegistryKey(const std::string& fallbackKey) {
    std::lock_guard<std::mutex> hold(KeyLock());
    // Returns a copy made under the lock; an empty name, which is also the initial state, selects
    // the caller's own key.
    return Key().empty() ? fallbackKey : Key();
}

std::string AppProfile::SectionPath(const std::string& section) const {
    return "Software\\" + ProfileRegistryKey(fallbackKey) + "\\" + application + "\\" + section;
}

int AppProfile::GetInt(const std::string& section, const std::string& entry, int fallback) const {
    reg::Key key;
    std::uint32_t v = 0;
    if (key.Open(reg::Root::CurrentUser, SectionPath(section)) != reg::kSuccess ||
        key.QueryDword(entry, v) != reg::kSuccess)
        return fallback;
    // Undoes the cast in WriteInt: -1 is stored as 4294967295 and comes back as -1.
    return int(v);
}

std::string AppProfile::GetString(const std::string& section, const std::string& entry,
                                  const std::string& fallback) const {
    reg::Key key;
    std::string v;
    if (key.Open(reg::Root::CurrentUser, SectionPath(section)) != reg::kSuccess ||
        key.QueryString(entry, v) != reg::kSuccess)
        return fallback;
    return v;
}

bool AppProfile::WriteInt(const std::string& section, const std::string& entry, int value) const {
    reg::Key key;
    return key.Create(reg::Root::CurrentUser, SectionPath(section)) == reg::kSuccess &&
           key.SetDword(entry, std::uint32_t(value)) == reg::kSuccess;
}

bool AppProfile::WriteString(const std::string& section, const std::string& entry, const std::string& value) const {
    reg::Key key;
    return key.Create(reg::Root::CurrentUser, SectionPath(section)) == reg::kSuccess &&
           key.SetString(entry, value) == reg::kSuccess;
}

}  // namespace platform
