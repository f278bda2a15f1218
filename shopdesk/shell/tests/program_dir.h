#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/ui/types.h"
#include "sim/stub_txncore.h"
#include "testkit/temp_dir.h"

// A started shopdesk that is ended when the object goes, so a failing test
// leaves no program running behind it.
class ScopedProgram : public platform::Process {
public:
    ScopedProgram() = default;
    ScopedProgram(ScopedProgram&&) = default;
    ScopedProgram& operator=(ScopedProgram&&) = default;
    ~ScopedProgram() {
        if (Running()) {
            Kill();
            (void)Wait(std::chrono::seconds(5));
        }
    }
};

// A program directory with shopdesk and the stand-in payment core, and a
// private runtime folder, so that its single-instance lock and its windows
// meet only the programs of this test. Set up before the test's own windows.
class ShopdeskProgramDir {
public:
    ShopdeskProgramDir();

    const std::filesystem::path& dir() const { return dir_.path(); }
    testkit::TempDir& files() { return dir_; }
    sim::StubTxnCore& core() { return core_; }

    void WriteConfig(const std::string& infoChildren) const;  // config.xml with these keys
    std::string ReadConfig() const;
    // Today's log of the program, as GBK lines.
    std::vector<std::string> LogLines() const;

    ScopedProgram Start() const;
    // The start window of the running program (0 when none shows in time).
    platform::ui::Hwnd WaitForStartWindow(std::chrono::milliseconds timeout) const;
    // Presses its close button.
    static void PressClose(platform::ui::Hwnd startWindow);

private:
    testkit::TempDir runtime_{"runtime"};
    testkit::TempDir registry_{"registry"};
    testkit::TempDir dir_{"shopdesk"};
    testkit::TempDir desktop_{"desktop"};  // the session's XDG folders
    testkit::ScopedEnv xdg_;
    testkit::ScopedEnv xdgConfig_;
    testkit::ScopedEnv xdgData_;
    testkit::ScopedEnv linkPort_;
    testkit::ScopedEnv reg_;
    testkit::ScopedEnv lib_;
    sim::StubTxnCore core_;
};
