#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/export.h"

// The desktop's own registrations (freedesktop.org): what starts at log-on and
// which program opens a URL scheme. The folders come from XDG_CONFIG_HOME and
// XDG_DATA_HOME (defaults ~/.config and ~/.local/share) at the time of the call.
namespace platform::desktop {

PLATFORM_API std::filesystem::path ConfigHome();
PLATFORM_API std::filesystem::path DataHome();

// The Exec line's form of one argument: in double quotes, with the quoting
// and string escapes of the desktop entry format, '%' doubled. Empty when the
// argument holds a line break or a control byte (no entry can carry it).
PLATFORM_API std::string ExecArgument(std::string_view arg);

// <config>/autostart/<name>.desktop starting `program` (no arguments).
PLATFORM_API bool WriteAutostartEntry(std::string_view name, const std::string& program);
// True when the entry is gone (also when there was none).
PLATFORM_API bool RemoveAutostartEntry(std::string_view name);
PLATFORM_API std::filesystem::path AutostartEntryPath(std::string_view name);

// <data>/applications/<name>.desktop opening `program` with the URL
// ("MimeType=x-scheme-handler/<scheme>", Exec ending in %u), made the
// scheme's default in <config>/mimeapps.list (other lines kept).
PLATFORM_API bool RegisterSchemeHandler(std::string_view scheme, std::string_view name, const std::string& program);
PLATFORM_API std::filesystem::path ApplicationEntryPath(std::string_view name);

}  // namespace platform::desktop
