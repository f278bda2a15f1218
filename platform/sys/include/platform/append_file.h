#pragma once

#include <string>
#include <string_view>

#include "platform/export.h"

namespace platform {

// Appends `bytes` to the file at `path` (made when absent) in one write at
// its end, so lines of several writers (other processes too) never
// interleave. The file last written stays open for the process (whichever
// module writes) and is opened again when the path changes or the file at the
// path is no longer the one held (removed, renamed away, replaced), or when
// its descriptor was closed by other code. After a write that failed inside a
// line (a full disk), the next bytes start on a new line. False when it
// cannot be opened or written (its folder missing). Any thread.
PLATFORM_API bool AppendToFile(const std::string& path, std::string_view bytes);

}  // namespace platform
