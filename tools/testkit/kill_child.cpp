/*
 * Runs work in a child process and ends it with SIGKILL, so tests can look at what a sudden death
 * leaves behind. RunAndKill forks the test itself, kills after a random pause and returns the
 * lines the child reported through a pipe. SpawnAndKillWhen starts a separate program and kills it
 * once a condition holds, returning an empty string on success and a reason otherwise.
 */
#include "testkit/kill_child.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

extern char** environ;

namespace testkit {

std::vector<std::string> RunAndKill(const std::function<void(const KillReport&)>& work, unsigned maxPauseUs,
                                    unsigned seed) {
    std::vector<std::string> lines;
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return lines;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        work([&](const std::string& line) {
            const std::string framed = line + "\n";
            if (write(fds[1], framed.data(), framed.size()) != ssize_t(framed.size())) _exit(3);
        });
        // Work that finishes before the kill lands here, and the plain exit fails the WIFSIGNALED
        // expectation in the parent.
        _exit(2);
    }
    // The parent must drop its own write end, or the read loop below would never see end of file
    // after the child's death.
    close(fds[1]);
    std::mt19937 random(seed);
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<unsigned>(0, maxPauseUs)(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) all.append(buf, std::size_t(n));
    close(fds[0]);
    // Only text closed by a newline counts, so a report cut short is dropped: "a\nb\nc" yields a
    // and b.
    for (std::size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(all.substr(at, end - at));
    return lines;
}

std::string SpawnAndKillWhen(const std::string& program, const std::vector<std::string>& args,
                             const std::function<bool()>& reached, std::chrono::milliseconds limit) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    // The arguments go in as given; the first one becomes the program's argv[0].
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return "no child";
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!reached() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asked once more before the kill, so a step reached just as the limit ran out still counts.
    const bool seen = reached();
    ::kill(child, SIGKILL);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return "the child was not reaped";
    if (!seen) return "the child never reached the step";
    if (!WIFSIGNALED(status)) return "the child ended before it was killed";
    return {};
}

KillChildArgs::KillChildArgs(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        values_.push_back(std::getenv(name));
        // One unset variable makes started_ false for good, while its null keeps the later values
        // at their positions.
        started_ = started_ && values_.back();
    }
}

}  // namespace testkit
