#pragma once

#include <string>

#include "platform/export.h"

namespace platform {

// The framework's application profile (SetRegistryKey, GetProfileInt,
// WriteProfileInt, GetProfileString, WriteProfileString): entries under
// HKEY_CURRENT_USER\Software\<registry key>\<application>\<section> of our
// registry. The program names the key once at start, for itself and the
// plug-ins it loads; a process that named none has `fallbackKey` (a plug-in
// in a host that is not the main program keeps the product's key).
PLATFORM_API void SetProfileRegistryKey(const std::string& key);
PLATFORM_API std::string ProfileRegistryKey(const std::string& fallbackKey = {});

struct PLATFORM_API AppProfile {
    std::string application;
    std::string fallbackKey;

    // The key's path below HKEY_CURRENT_USER for `section`.
    std::string SectionPath(const std::string& section) const;
    // A missing entry, or one of another type, reads `fallback`.
    int GetInt(const std::string& section, const std::string& entry, int fallback) const;
    std::string GetString(const std::string& section, const std::string& entry, const std::string& fallback) const;
    // False when the entry could not be written.
    bool WriteInt(const std::string& section, const std::string& entry, int value) const;
    bool WriteString(const std::string& section, const std::string& entry, const std::string& value) const;
};

}  // namespace platform
