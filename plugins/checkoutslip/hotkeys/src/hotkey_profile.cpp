#include "hotkeys/hotkey_profile.h"

#include <cstdint>

#include "platform/registry.h"
#include "platform/ui/hotkey_ctrl.h"
#include "platform/ui/input_hooks.h"

namespace hotkeys {

namespace {
std::string KeyPath(const std::string& module, const std::string& section) {
    return std::string("Software\\") + kProfileCompany + "\\" + module + "\\" + section;
}
}  // namespace

int GetProfileInt(const std::string& module, const std::string& section, const std::string& entry, int fallback) {
    platform::reg::Key key;
    if (key.Open(platform::reg::Root::CurrentUser, KeyPath(module, section)) != platform::reg::kSuccess)
        return fallback;
    std::uint32_t v = 0;
    if (key.QueryDword(entry, v) != platform::reg::kSuccess) return fallback;
    return int(v);
}

bool WriteProfileInt(const std::string& module, const std::string& section, const std::string& entry, int value) {
    platform::reg::Key key;
    if (key.Create(platform::reg::Root::CurrentUser, KeyPath(module, section)) != platform::reg::kSuccess)
        return false;
    return key.SetDword(entry, std::uint32_t(value)) == platform::reg::kSuccess;
}

bool RegisterProfileHotKey(platform::ui::Hwnd hwnd, const std::string& module, const ProfileKey& k, int id) {
    return RegisterProfileHotKey(hwnd, module, kHotKeySection, k, id);
}

bool RegisterProfileHotKey(platform::ui::Hwnd hwnd, const std::string& module, const std::string& section,
                           const ProfileKey& k, int id) {
    auto entry = [&](const char* name, unsigned fallback) {
        int v = GetProfileInt(module, section, name, 0);
        // A stored 0 with a default of 0 stays as it is: rewriting it would
        // sync the profile on every registration for nothing.
        if (v == 0 && (fallback != 0 || GetProfileInt(module, section, name, -1) == -1)) {
            (void)WriteProfileInt(module, section, name, int(fallback));
            v = int(fallback);
        }
        return unsigned(v);
    };
    const unsigned vk = entry(k.vkEntry, k.defaultVk);
    const unsigned mods = platform::ui::HotKeyFlagsToModifiers(entry(k.skEntry, k.defaultFlags));
    if (platform::ui::RegisterHotKey(hwnd, id, mods, vk)) return true;
    (void)platform::ui::UnregisterHotKey(hwnd, id);
    return platform::ui::RegisterHotKey(hwnd, id, mods, vk);
}

}  // namespace hotkeys
