#pragma once

// The tick count a test hands to the programs it starts (SUITE_TICK_FILE).
// Written beside and renamed over, so a reader never sees the file empty and
// falls back to the machine's clock.

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace testkit {

inline void SetTicks(const std::filesystem::path& file, std::uint64_t ms) {
    const std::filesystem::path tmp = file.string() + ".new";
    std::ofstream(tmp) << ms << '\n';
    std::filesystem::rename(tmp, file);
}

}  // namespace testkit
