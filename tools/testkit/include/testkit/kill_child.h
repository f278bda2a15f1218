#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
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

// Starts `program` with `args` (argv[0] first) and this process's environment,
// waits until `reached` holds (polled each millisecond, `limit` at most) and
// kills it there with SIGKILL. Empty when it was killed at that point; else
// what went wrong, the child reaped in every case.
std::string SpawnAndKillWhen(const std::string& program, const std::vector<std::string>& args,
                             const std::function<bool()>& reached,
                             std::chrono::milliseconds limit = std::chrono::seconds(60));

// The killed child's side: the environment variables its table set for it, in
// the order named. `started()` is false when any is unset (the child program
// was run by itself, not by its table: the child's test skips).
class KillChildArgs {
public:
    KillChildArgs(std::initializer_list<const char*> names);
    bool started() const { return started_; }
    const char* operator[](std::size_t i) const { return values_[i]; }

private:
    std::vector<const char*> values_;
    bool started_ = true;
};

}  // namespace testkit
