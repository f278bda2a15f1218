#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/export.h"

namespace platform::ui {

// Pictures, cursors and other files that the system names by resource id are
// files of the program directory; a table maps (kind, id) to the file. Each
// program and plug-in has ids of its own: a lookup reads the registered files
// first, then image/<module>.tsv of the module that asks (its file name
// without ".so", when there is one), then the shared image/resources.tsv.
enum class ResourceKind { Bitmap, Png, Cursor, Icon, Gif, Data };

// `relative` is relative to the program directory ('\' or '/' separators).
PLATFORM_API void RegisterResource(ResourceKind kind, int id, const std::string& relative);
// Reads a table file: lines "<kind> <id> <relative path>", kinds bitmap, png,
// cursor, icon, gif, data; '#' starts a comment. False when it cannot be read.
PLATFORM_API bool LoadResourceTable(const std::filesystem::path& file);
// The file of a resource, resolved against the program directory; nullopt
// when the id is not in the table.
PLATFORM_API std::optional<std::filesystem::path> ResourcePath(ResourceKind kind, int id);
// A different base for relative paths and tables (tests); empty restores the program directory.
PLATFORM_API void SetResourceBase(const std::filesystem::path& base);

// Every picture a window asked for and did not find (a file that is not there
// or is no picture, an id that no table holds) counts, and writes the
// debugger-output line "picture not found: <file or kind id>". Asking for an
// empty file name is no ask.
PLATFORM_API void ReportMissingPicture(const std::string& name);
PLATFORM_API int MissingPictureCount();
// What was missed, each once, in the order first missed.
PLATFORM_API std::vector<std::string> MissingPictures();
PLATFORM_API void ResetMissingPictures();

}  // namespace platform::ui
