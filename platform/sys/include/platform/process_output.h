#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/process.h"

namespace platform {

// What a program run by RunForOutput wrote and how it ended.
struct ProgramOutput {
    ProcessError error = ProcessError::NotStarted;  // Ok: it ended; Timeout: killed at the deadline
    int exitCode = -1;                              // 128 + signal number when killed
    bool overflow = false;                          // killed for writing more than the limit
    std::string out;                                // its standard output (up to the limit)
};

// Runs `program` with `args` (no shell), its standard output read through a
// pipe and its standard input empty; the program is killed when it outlives
// `timeout` or writes more than `maxBytes`.
PLATFORM_API ProgramOutput RunForOutput(const std::filesystem::path& program, const std::vector<std::string>& args,
                                        std::chrono::milliseconds timeout, std::size_t maxBytes);

}  // namespace platform
