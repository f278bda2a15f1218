#include "platform/process.h"
#include "platform/process_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>

extern char** environ;

namespace platform {
namespace {

int ExitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x | 0x20);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y | 0x20);
        if (x != y) return false;
    }
    return true;
}

std::string BaseName(const std::string& path) {
    auto cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

const char* ProcessErrorText(ProcessError e) {
    switch (e) {
        case ProcessError::Ok: return "ok";
        case ProcessError::NotFound: return "program not found";
        case ProcessError::NotExecutable: return "program not executable";
        case ProcessError::StartFailed: return "program could not be started";
        case ProcessError::Timeout: return "program still running";
        case ProcessError::NotStarted: return "no program started";
        case ProcessError::BadArgument: return "bad argument";
    }
    return "unknown";
}

Process::~Process() {
    if (output_ >= 0) close(output_);
    if (pid_ > 0 && !reaped_) {
        // Not waited for: reap it when it ends so it leaves no zombie.
        int pid = pid_;
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      output_(std::exchange(other.output_, -1)),
      reaped_(other.reaped_),
      exit_(other.exit_) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        Process old(std::move(*this));
        pid_ = std::exchange(other.pid_, -1);
        output_ = std::exchange(other.output_, -1);
        reaped_ = other.reaped_;
        exit_ = other.exit_;
    }
    return *this;
}

ProcessError Process::Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                            const std::filesystem::path& workDir) {
    return Start(program, args, workDir, -1);
}

int StartupShowState(int fallback) {
    const char* v = std::getenv("SUITE_SHOW_STATE");
    if (!v || *v < '0' || *v > '9' || v[1] != '\0') return fallback;
    return *v - '0';
}

namespace {

// Starts `program`; `stdoutFd` >= 0 becomes the child's standard output (and
// its errors too with `withErrors`; /dev/null its standard input).
ProcessError Spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::filesystem::path& workDir, int showState, int stdoutFd, pid_t* started,
                   bool withErrors = false) {
    const std::string file = program.string();
    if (file.empty() || file.find('\0') != std::string::npos) return ProcessError::BadArgument;
    for (const auto& a : args)
        if (a.find('\0') != std::string::npos) return ProcessError::BadArgument;
    const bool search = file.find('/') == std::string::npos;
    if (!search) {
        if (access(file.c_str(), F_OK) != 0) return ProcessError::NotFound;
        if (access(file.c_str(), X_OK) != 0 || std::filesystem::is_directory(program))
            return ProcessError::NotExecutable;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(file.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
        if (withErrors) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 2);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with default signal handling and an empty mask.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The show state travels in the environment (the original's start-up info);
    // it is this start's alone, so a program started without one gets none.
    std::string showText = "SUITE_SHOW_STATE=" + std::to_string(showState);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SUITE_SHOW_STATE=", 17) != 0) env.push_back(*e);
    if (showState >= 0 && showState <= 9) env.push_back(showText.data());
    env.push_back(nullptr);
    char** envp = env.data();
    pid_t pid = -1;
    int r = search ? posix_spawnp(&pid, file.c_str(), &actions, &attr, argv.data(), envp)
                   : posix_spawn(&pid, file.c_str(), &actions, &attr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (r != 0) {
        if (r == ENOENT) return ProcessError::NotFound;
        if (r == EACCES || r == ENOEXEC) return ProcessError::NotExecutable;
        return ProcessError::StartFailed;
    }
    *started = pid;
    return ProcessError::Ok;
}

}  // namespace

ProcessError Process::Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                            const std::filesystem::path& workDir, int showState) {
    if (pid_ > 0) {
        Process old(std::move(*this));
    }
    pid_ = -1;
    reaped_ = false;
    pid_t pid = -1;
    const ProcessError e = Spawn(program, args, workDir, showState, -1, &pid);
    if (e == ProcessError::Ok) pid_ = pid;
    return e;
}

ProcessError Process::StartCapturingOutput(const std::filesystem::path& program, const std::vector<std::string>& args,
                                           const std::filesystem::path& workDir) {
    if (pid_ > 0 || output_ >= 0) {
        Process old(std::move(*this));
    }
    pid_ = -1;
    reaped_ = false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return ProcessError::StartFailed;
    pid_t pid = -1;
    const ProcessError e = Spawn(program, args, workDir, -1, fds[1], &pid, true);
    close(fds[1]);
    if (e != ProcessError::Ok) {
        close(fds[0]);
        return e;
    }
    pid_ = pid;
    output_ = fds[0];
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    return ProcessError::Ok;
}

std::string Process::ReadOutput() {
    std::string out;
    if (output_ < 0) return out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(output_, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // nothing more now (EAGAIN), or the end
    }
    return out;
}

namespace {

// Reaps `pid` within `timeout` (negative: no limit); false while it still runs.
bool ReapWithin(int pid, std::chrono::milliseconds timeout, int& exit) {
    const bool forever = timeout < std::chrono::milliseconds::zero();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    bool ended = false;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            exit = ExitCode(status);
            ended = true;
            break;
        }
        if (r < 0 && errno != EINTR) {
            // Reaped elsewhere (or not our child): treat as ended.
            exit = -1;
            ended = true;
            break;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!forever && left.count() <= 0) break;
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            poll(&p, 1, forever ? -1 : static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
        } else {
            std::this_thread::sleep_for(std::min(forever ? std::chrono::milliseconds(10) : left,
                                                 std::chrono::milliseconds(10)));
        }
    }
    if (pidfd >= 0) close(pidfd);
    return ended;
}

}  // namespace

ProcessError Process::Wait(std::chrono::milliseconds timeout, int* exitCode) {
    if (pid_ <= 0) return ProcessError::NotStarted;
    if (!reaped_) {
        if (!ReapWithin(pid_, timeout, exit_)) return ProcessError::Timeout;
        reaped_ = true;
    }
    if (exitCode) *exitCode = exit_;
    return ProcessError::Ok;
}

bool Process::Running() { return pid_ > 0 && Wait(std::chrono::milliseconds(0)) == ProcessError::Timeout; }

void Process::Kill() {
    if (pid_ > 0 && !reaped_) kill(pid_, SIGKILL);
}

ProgramOutput RunForOutput(const std::filesystem::path& program, const std::vector<std::string>& args,
                           std::chrono::milliseconds timeout, std::size_t maxBytes) {
    ProgramOutput result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        result.error = ProcessError::StartFailed;
        return result;
    }
    pid_t pid = -1;
    result.error = Spawn(program, args, {}, -1, fds[1], &pid);
    close(fds[1]);
    if (result.error != ProcessError::Ok) {
        close(fds[0]);
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char chunk[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.error = ProcessError::Timeout;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the program closed its end (most often: it ended)
        if (result.out.size() + std::size_t(n) > maxBytes) {
            result.overflow = true;
            break;
        }
        result.out.append(chunk, std::size_t(n));
    }
    close(fds[0]);
    if (result.error == ProcessError::Timeout || result.overflow) kill(pid, SIGKILL);
    // Past the end of its output the program gets what is left of the time.
    int code = -1;
    const auto left = std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                 deadline - std::chrono::steady_clock::now()));
    if (!ReapWithin(pid, left, code)) {
        kill(pid, SIGKILL);
        ReapWithin(pid, std::chrono::milliseconds(-1), code);
        result.error = ProcessError::Timeout;
    }
    result.exitCode = code;
    return result;
}

std::vector<int> FindProcesses(std::string_view name) {
    std::vector<int> found;
    std::string want(name);
    if (want.size() > 4 && SameNameIgnoringCase(std::string_view(want).substr(want.size() - 4), ".exe"))
        want.resize(want.size() - 4);
    if (want.empty()) return found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (dirent* d = readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(d->d_name, &end, 10);
        if (pid <= 0 || *end) continue;
        const std::string base = std::string("/proc/") + d->d_name;
        std::vector<std::string> names;
        char link[4096];
        ssize_t n = readlink((base + "/exe").c_str(), link, sizeof link - 1);
        if (n > 0) {
            std::string exe(link, std::size_t(n));
            const std::string deleted = " (deleted)";
            if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
                exe.resize(exe.size() - deleted.size());
            names.push_back(BaseName(exe));
        }
        // Processes of other users hide their exe link: the first argument then.
        std::ifstream cmd(base + "/cmdline", std::ios::binary);
        std::string argv0;
        if (std::getline(cmd, argv0, '\0') && !argv0.empty()) names.push_back(BaseName(argv0));
        for (const auto& candidate : names) {
            if (SameNameIgnoringCase(candidate, want)) {
                found.push_back(static_cast<int>(pid));
                break;
            }
        }
    }
    closedir(proc);
    return found;
}

}  // namespace platform
