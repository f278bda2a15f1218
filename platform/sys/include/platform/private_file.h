#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/export.h"
#include "platform/open_url.h"

namespace platform {

// A new file only the user can read (mode 0600) in the user's private runtime
// folder, named <stem>XXXXXX<suffix>, holding `bytes`; nullopt when it cannot
// be made. For pages that carry a secret the browser must read (a sign-on
// form): the caller removes the file when it is done with it.
PLATFORM_API std::optional<std::filesystem::path> WritePrivateFile(std::string_view stem, std::string_view suffix,
                                                                   std::string_view bytes);

// Writes `bytes` to `path`, made or replaced as a file only the user can
// read (mode 0600 also over a file that was there): for pages that carry a
// secret. False when it could not be written whole.
PLATFORM_API bool WriteOwnerOnlyFile(const std::filesystem::path& path, std::string_view bytes);

// Hands a local file to the desktop's opener (the shell's "open" of a file),
// as one argument, never through a shell. NotAllowed for a missing file.
PLATFORM_API OpenUrlError OpenLocalFile(const std::filesystem::path& file);

// Whether the path names a regular file of this user, 0600, directly inside
// the private runtime folder (as WritePrivateFile makes them): the only local
// pages the sign-on pages hand to the browser.
PLATFORM_API bool IsPrivateFile(const std::filesystem::path& path);
// Removes such a file; other paths are left alone.
PLATFORM_API bool RemovePrivateFile(const std::filesystem::path& path);
// OpenLocalFile for a private file only; NotAllowed for any other path.
PLATFORM_API OpenUrlError OpenLocalPage(const std::filesystem::path& path);

}  // namespace platform
