#include "shell/auto_start.h"

#include <filesystem>

#include "platform/desktop_entries.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace reg = platform::reg;

namespace {
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kValue = "Brisko";
constexpr std::size_t kValueMax = 259;
}  // namespace

int SetAutoStart(bool on, const std::string& programDir) {
    if (!on) return DeleteAutoStart();
    const std::string dir = programDir.empty() ? platform::ProgramDir().string() + "/" : programDir;
    const std::string relauncher = dir + "Automatic";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(relauncher, ec)) return 1;
    reg::Key run;
    if (run.Create(reg::Root::LocalMachine, kRunKey) != reg::kSuccess) return 1;
    if (run.SetString(kValue, relauncher) != reg::kSuccess) return 1;
    // The session starts what its autostart folder names, not what our registry holds.
    (void)platform::desktop::WriteAutostartEntry(kValue, relauncher);
    return 0;
}

int DeleteAutoStart() {
    (void)platform::desktop::RemoveAutostartEntry(kValue);
    reg::Key run;
    if (run.Open(reg::Root::LocalMachine, kRunKey) != reg::kSuccess) return 1;
    return run.DeleteValue(kValue) == reg::kSuccess ? 0 : 1;
}

std::string GetAutoStartCommand() {
    reg::Key run;
    if (run.Open(reg::Root::LocalMachine, kRunKey) != reg::kSuccess) return {};
    std::string text;
    if (run.QueryString(kValue, text) != reg::kSuccess) return {};
    return text.substr(0, kValueMax);
}
