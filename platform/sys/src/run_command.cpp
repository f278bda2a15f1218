#include "run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>

extern char** environ;

namespace platform::detail {
namespace {

constexpr std::size_t kMaxOutput = 1024 * 1024;

// Writing to a helper that stopped reading raises SIGPIPE, which would end
// the whole program: block it on this thread and swallow one that came.
class NoSigpipe {
public:
    NoSigpipe() {
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        sigpending(&pending_);
        wasPending_ = sigismember(&pending_, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeOnly, &old_);
    }
    ~NoSigpipe() {
        if (!wasPending_) {
            sigset_t now;
            sigpending(&now);
            if (sigismember(&now, SIGPIPE) == 1) {
                sigset_t pipeOnly;
                sigemptyset(&pipeOnly);
                sigaddset(&pipeOnly, SIGPIPE);
                timespec zero{0, 0};
                sigtimedwait(&pipeOnly, nullptr, &zero);
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    sigset_t old_{}, pending_{};
    bool wasPending_ = false;
};

struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
};

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input,
                         std::chrono::milliseconds timeout) {
    CommandResult result;
    if (argv.empty()) return result;
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return result;
    Fd inRead{in[0]}, inWrite{in[1]};
    if (pipe2(out, O_CLOEXEC) != 0) return result;
    Fd outRead{out[0]}, outWrite{out[1]};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inRead.fd, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int r = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (r != 0) return result;
    result.started = true;
    inRead.reset();
    outWrite.reset();
    fcntl(inWrite.fd, F_SETFL, O_NONBLOCK);
    fcntl(outRead.fd, F_SETFL, O_NONBLOCK);
    if (input.empty()) inWrite.reset();

    NoSigpipe guard;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t sent = 0;
    bool timedOut = false;
    while (outRead.fd >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p[2] = {{outRead.fd, POLLIN, 0}, {inWrite.fd, POLLOUT, 0}};
        int n = poll(p, inWrite.fd >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        if (inWrite.fd >= 0 && (p[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t w = write(inWrite.fd, input.data() + sent, input.size() - sent);
            if (w > 0) sent += std::size_t(w);
            if (w < 0 && errno != EAGAIN && errno != EINTR) inWrite.reset();  // it stopped reading
            if (sent == input.size()) inWrite.reset();
        }
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[4096];
            ssize_t got = read(outRead.fd, buf, sizeof buf);
            if (got > 0 && result.out.size() < kMaxOutput) result.out.append(buf, std::size_t(got));
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) outRead.reset();
        }
    }
    if (timedOut) kill(pid, SIGKILL);
    inWrite.reset();
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return result;
}

}  // namespace platform::detail
