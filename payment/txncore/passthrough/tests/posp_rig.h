#pragma once

// txncore.so from a program folder of the test's own with padlink.so beside
// it, the Landi terminal simulator on a pseudo-terminal (COM1), the front-end
// simulator on loopback, and a registry and port lock of the test's own.

#include <filesystem>
#include <string>

#include <unistd.h>

#include "posp_frontend.h"
#include "posp_program.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"

namespace pospt {

struct LibraryRig {
    testkit::TempDir dir{"posp-lib"};
    sim::TerminalSim pad;
    FrontEnd fe;
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
    testkit::ScopedEnv com1{"SUITE_COM1", pad.devicePath()};
    testkit::ScopedEnv lock{"SUITE_PORT_LOCK_NAME", "POSP_TEST_" + std::to_string(::getpid())};
    std::filesystem::path prog = dir.path() / "prog";
    platform::Module lib;
    bool started = false;
    // Combined: a terminal that also answers the plain frames of the port search.
    explicit LibraryRig(sim::Protocol protocol = sim::Protocol::Landi) : pad(protocol) {
        MakeProgramFolder(prog, {"txncore.so", "padlink.so"});
        // The engine hands the terminal number as the track command's key material.
        pad.setKeyMaterial({'1', '2', '3', '4', '5', '6', '7', '8'});
        started = StartCore(lib, prog);
    }
    ~LibraryRig() { ReleaseCore(lib); }
};

}  // namespace pospt
