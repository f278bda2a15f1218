#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/export.h"

namespace platform::ui {

// Pictures, cursors and other files that the system names by resource id are
// files of the program directory; a table maps (kind, id) to the file.
enum class ResourceKind { Bitmap, Png, Cursor, Icon, Gif, Data };

// `relative` is relative to the program directory ('\' or '/' separators).
PLATFORM_API void RegisterResource(ResourceKind kind, int id, const std::string& relative);
// Reads a table file: lines "<kind> <id> <relative path>", kinds bitmap, png,
// cursor, icon, gif, data; '#' starts a comment. False when it cannot be read.
PLATFORM_API bool LoadResourceTable(const std::filesystem::path& file);
// The file of a resource, resolved against the program directory; nullopt
// when the id is not in the table.
PLATFORM_API std::optional<std::filesystem::path> ResourcePath(ResourceKind kind, int id);
// A different base for relative paths (tests); empty restores the program directory.
PLATFORM_API void SetResourceBase(const std::filesystem::path& base);

}  // namespace platform::ui
