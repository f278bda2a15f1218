#pragma once

#include <string>

namespace xml {

// A key of config.xml's "Info" section under `programDir` (with its trailing
// separator), or `fallback` when the file, the key or its value is missing:
// the settings that keep a built-in value as their default.
std::string InfoSetting(const std::string& programDir, const char* key, const std::string& fallback);

}  // namespace xml
