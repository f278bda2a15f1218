#pragma once

// Internal: runs a helper program of the system (lp, lpstat) with an argument
// vector, never a shell, feeding it bytes and taking what it prints.

#include <chrono>
#include <string>
#include <vector>

namespace platform::detail {

struct CommandResult {
    bool started = false;  // false: the program is not installed or cannot run
    int exitCode = -1;     // 128 + signal when killed (also after the time-out)
    std::string out;       // standard output, at most 1 MiB
};

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input,
                         std::chrono::milliseconds timeout);

}  // namespace platform::detail
