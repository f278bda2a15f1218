#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/export.h"

namespace platform {

// What the machine says about its operating system, for the descriptions sent
// to the server and written to the logs.
struct OsInfo {
    std::string name;       // PRETTY_NAME of /etc/os-release ("Debian GNU/Linux 12 (bookworm)"), else "Linux"
    std::string id;         // ID ("debian"), may be empty
    std::string versionId;  // VERSION_ID ("12"), may be empty
    std::string kernel;     // kernel release ("6.1.0-18-amd64")
    int kernelMajor = 0;
    int kernelMinor = 0;
    int kernelPatch = 0;
    std::string machine;    // "x86_64", "aarch64", "i686" ...
    int wordSize = 0;       // 64 or 32: of the machine, not of this process
};

PLATFORM_API OsInfo GetOsInfo();
// Reads an os-release file; exposed for tests of other files.
PLATFORM_API OsInfo GetOsInfoFrom(const std::filesystem::path& osRelease);

PLATFORM_API int ProcessorCount();

struct MemoryStatus {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;
};
PLATFORM_API std::optional<MemoryStatus> GetMemoryStatus();

// Processor time since boot in clock ticks, summed over all processors (the
// original's GetSystemTimes): use over an interval is 1 - idle/total of the
// differences of two samples.
struct CpuTimes {
    std::uint64_t idle = 0;
    std::uint64_t total = 0;
};
PLATFORM_API std::optional<CpuTimes> GetCpuTimes();

// The 32-bit serial of the file system that holds `path` (statvfs's id, stable
// for a disk's file system); nothing when the file system has none.
PLATFORM_API std::optional<std::uint32_t> VolumeSerial(const std::filesystem::path& path);

}  // namespace platform
