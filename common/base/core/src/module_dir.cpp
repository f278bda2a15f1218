#include "base/module_dir.h"

#include <filesystem>
#include <mutex>

#include "platform/paths.h"

namespace {

std::mutex& overrideLock() {
    static std::mutex& lock = *new std::mutex;
    return lock;
}

std::string& overrideDir() {
    static std::string& dir = *new std::string;
    return dir;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

}  // namespace

std::string GetModuleDir() {
    {
        std::lock_guard<std::mutex> hold(overrideLock());
        if (!overrideDir().empty()) return overrideDir();
    }
    std::string dir = platform::ProgramDir().string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

void SetModuleDirOverride(const std::string& dir) {
    std::lock_guard<std::mutex> hold(overrideLock());
    overrideDir() = dir;
    while (overrideDir().size() > 1 && overrideDir().back() == '/') overrideDir().pop_back();
}

std::string GetImagePath(const std::string& name) {
    if (trimmed(name).empty()) return {};
    std::string file = name;
    if (file.find('.') == std::string::npos) file += ".png";
    return platform::JoinPath(GetModuleDir(), "image\\" + file).string();
}

bool EnsureLogDirectory() {
    const auto dir = platform::JoinPath(GetModuleDir(), "log");
    std::error_code ec;
    if (std::filesystem::exists(dir, ec)) return false;
    return std::filesystem::create_directory(dir, ec);
}
