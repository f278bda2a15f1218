#pragma once

#include <string>

#include "platform/ui/types.h"

// A plug-in's application profile: integer entries under
// HKEY_CURRENT_USER\Software\<the program's profile key>\<module>\<section>
// of the platform's registry (the "HotKey" section of the payment form and the
// cashiers); Briskolerr in a host that names no key.
namespace hotkeys {

inline constexpr const char* kProfileCompany = "Briskolerr";
inline constexpr const char* kHotKeySection = "HotKey";

int GetProfileInt(const std::string& module, const std::string& section, const std::string& entry, int fallback);
bool WriteProfileInt(const std::string& module, const std::string& section, const std::string& entry, int value);

// One hot key of a page kept in the profile: the virtual key under `vkEntry`,
// the hot-key control's modifier bits (1 Shift, 2 Ctrl, 4 Alt) under `skEntry`.
struct ProfileKey {
    const char* vkEntry;
    const char* skEntry;
    unsigned defaultVk;
    unsigned defaultFlags;
};

// Reads the entries (an entry that reads 0 is written with its default, which
// is then used), turns the control's bits into the registration's and
// registers the key on `hwnd` under `id`; a refused registration is tried once
// more after unregistering the id. False when the key could not be had.
bool RegisterProfileHotKey(platform::ui::Hwnd hwnd, const std::string& module, const ProfileKey& key, int id);
// The same from another section of the module's profile.
bool RegisterProfileHotKey(platform::ui::Hwnd hwnd, const std::string& module, const std::string& section,
                           const ProfileKey& key, int id);

}  // namespace hotkeys
