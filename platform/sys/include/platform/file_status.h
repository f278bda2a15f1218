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

}  // namespace platform
