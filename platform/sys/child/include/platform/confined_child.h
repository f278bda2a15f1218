#pragma once

// For a helper program that reads untrusted input on its parent's behalf and
// links no shared library of the suite (so it runs from any folder): limits
// set on itself before it reads, its answer on standard output, and an end
// that runs nothing the input may have left damaged.

#include <cstddef>
#include <string_view>

namespace platform {

struct ChildLimits {
    unsigned cpuSeconds = 10;
    std::size_t memoryBytes = std::size_t(1) << 30;  // 0: no limit of the address space
    bool noCoreFile = true;
    bool noFilesWritten = true;
};

// Applies the limits to the calling process; the memory limit is left out in
// the sanitizer build, whose shadow memory needs a large address space.
void ConfineThisProcess(const ChildLimits& limits);

// Writes all of `bytes` to standard output; false when the parent stopped reading.
bool WriteAllToStandardOutput(std::string_view bytes);

// Ends the process at once with the status: no destructors, no exit hooks.
[[noreturn]] void EndAtOnce(int status);

}  // namespace platform
