#include "hotkeys/hotkey_profile.h"

#include <cstdint>

#include "platform/app_profile.h"
#include "platform/ui/hotkey_ctrl.h"
#include "platform/ui/input_hooks.h"

namespace hotkeys {

int GetProfileInt(const std::string& module, const std::string& section, const std::string& entry, int fallback) {
    return platform::AppProfile{module, kProfileCompany}.GetInt(section, entry, fallback);
}

bool WriteProfileInt(const std::string& module, const std::string& section, const std::string& entry, int value) {
    return platform::AppProfile{module, kProfileCompany}.WriteInt(section, entry, value);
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
