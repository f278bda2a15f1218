#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/export.h"

namespace platform {

enum class [[nodiscard]] ProcessError {
    Ok = 0,
    NotFound,       // no program file there
    NotExecutable,
    StartFailed,
    Timeout,        // still running when the wait ended
    NotStarted,
    BadArgument,    // empty path, a NUL inside an argument
};

PLATFORM_API const char* ProcessErrorText(ProcessError e);

// A started program (CreateProcess / ShellExecute of a program file). The
// arguments go to the program as they are, never through a shell. Letting the
// object go does not stop the program; it is then reaped in the background.
class PLATFORM_API Process {
public:
    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // `program` is a path; a bare name is looked up in PATH. `args` follow the
    // program name. `workDir` empty: the caller's folder.
    ProcessError Start(const std::filesystem::path& program, const std::vector<std::string>& args = {},
                       const std::filesystem::path& workDir = {});
    // The same with the show state the program's first window takes (SW_HIDE 0,
    // SW_SHOWNORMAL 1 ...), handed over as SUITE_SHOW_STATE (see StartupShowState).
    ProcessError Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::filesystem::path& workDir, int showState);
    // The same with the program's standard output and errors going to a pipe
    // this object reads (the pipe handles of CreateProcess's start-up
    // information), not to this program's own; its standard input is empty.
    // The pipe holds what the system's pipe buffer holds: a program that
    // writes much is read now and then (RunForOutput runs one to its end).
    ProcessError StartCapturingOutput(const std::filesystem::path& program, const std::vector<std::string>& args = {},
                                      const std::filesystem::path& workDir = {});
    // What the program wrote since the last call, without waiting; once it
    // has ended (Wait), everything to the end. Empty without capture.
    std::string ReadOutput();
    // Ok with `exitCode` (128 + signal number for a program killed by a signal).
    ProcessError Wait(std::chrono::milliseconds timeout, int* exitCode = nullptr);
    bool Running();
    // Ends the program (SIGKILL, as TerminateProcess).
    void Kill();
    int pid() const { return pid_; }

private:
    int pid_ = -1;
    int output_ = -1;  // read end of the captured output
    bool reaped_ = false;
    int exit_ = 0;
};

// Ids of running processes whose program name is `name` (ASCII case ignored;
// a trailing ".exe" on `name` is ignored too, as the programs carry none here).
PLATFORM_API std::vector<int> FindProcesses(std::string_view name);

// The show state this program was started with (SUITE_SHOW_STATE, a number),
// or `fallback` when none was given.
PLATFORM_API int StartupShowState(int fallback);

// The id of the calling process (GetCurrentProcessId).
PLATFORM_API int CurrentProcessId();

}  // namespace platform
