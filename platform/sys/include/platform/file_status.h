#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/export.h"

namespace platform {

// What tells one version of a file from the next without reading it: the
// last write to the nanosecond, the size and the file's identity (a file
// replaced by another of the same size and time gets a new one).
struct FileStatus {
    std::int64_t mtimeNs = 0;
    std::int64_t size = 0;
    std::uint64_t identity = 0;
};

// The status of the file at `path` (links followed); nullopt when there is none.
PLATFORM_API std::optional<FileStatus> GetFileStatus(const std::string& path);

// Who may change a file, for what is run from a downloaded folder: the entry
// itself (a link is not followed), its owner and its permission bits.
struct FileOwnership {
    bool isLink = false;
    bool isRegular = false;
    bool isDirectory = false;
    bool executable = false;             // by its owner
    bool groupOrOthersWritable = false;
    std::uint32_t owner = 0;
};
PLATFORM_API std::optional<FileOwnership> LinkStatus(const std::string& path);
// The user this process runs as.
PLATFORM_API std::uint32_t CurrentUserId();

}  // namespace platform
