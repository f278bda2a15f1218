#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/export.h"

namespace platform {

// Folder of the running program (the original's GetModuleFileName(NULL) less the name).
PLATFORM_API std::filesystem::path ProgramDir();

// Folder of the loaded module that holds `address` (pass the address of any
// function or object of the module); empty when no module holds it.
PLATFORM_API std::filesystem::path ModuleDir(const void* address);

// Joins a base folder and a relative path written with '\' separators, as the
// system's own paths are ("config\\config.ini"), into a path for this platform.
PLATFORM_API std::filesystem::path JoinPath(const std::filesystem::path& base, std::string_view relative);

// A '\'-separated relative path with '/' separators.
PLATFORM_API std::string NativeSeparators(std::string_view relative);

}  // namespace platform
