#pragma once

#include <filesystem>
#include <functional>
#include <string>

// The relauncher: marks the next start of the main program as automatic in its
// config.xml and starts it. No window, no arguments, no single-instance check.
class CAutomaticApp {
public:
    using Starter = std::function<bool(const std::filesystem::path& program)>;

    static constexpr const char* kDefaultProgram = "shopdesk.exe";

    // `dir` is the program directory; `start` starts a program (the default
    // starts it without a shell, arguments or working folder).
    explicit CAutomaticApp(std::filesystem::path dir, Starter start = {});

    // The whole program; false, as the program ends when it has run.
    bool InitInstance();

    // The program to start for a `proname` value: a bare file name in the
    // directory; anything else (empty, a path, "..") gives the default. A name
    // ending in ".exe" is started without it when only that form exists here.
    static std::filesystem::path MainProgramPath(const std::filesystem::path& dir, const std::string& proname);

private:
    std::filesystem::path dir_;
    Starter start_;
};
