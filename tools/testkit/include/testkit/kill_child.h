#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testkit {

// Runs `work` in a forked child and kills it with SIGKILL after a random pause
// of at most `maxPauseUs` microseconds. The child calls `report` with a line
// after each unit of work it finished; the lines that reached the parent
// before the kill come back (the child must not end by itself: that fails the
// test).
using KillReport = std::function<void(const std::string&)>;
std::vector<std::string> RunAndKill(const std::function<void(const KillReport&)>& work, unsigned maxPauseUs,
                                    unsigned seed);

}  // namespace testkit
