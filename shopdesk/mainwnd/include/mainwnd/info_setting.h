#pragma once

#include <string>

// A value of config.xml Info under the program directory; the fallback when
// the file, the key or its text is missing.
std::string InfoSetting(const std::string& appDir, const char* key, const char* fallback);
