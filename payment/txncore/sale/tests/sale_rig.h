#pragma once

// txncore.so loaded by file name from a program folder of the test's own, with
// padlink.so beside it talking to the terminal simulator on a pseudo-terminal
// (COM1 the PIN pad, COM2 the dial-up terminal) and the front-end simulator on
// loopback; the registry and the printer file in the same folder.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "fe_harness.h"
#include "platform/module.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"
#include "testkit/program_files.h"

namespace saletest {

struct PaySessionInit {
    char softVer[32];
    char hardVer[32];
    std::uint64_t pinEchoWindow, cardNumberWindow, messageWindow;
};

using SaleFn = int (*)(const char*, const char*, const char*, const char*, const char*, char*, int*, char*,
                       int);

struct LibraryRig {
    testkit::TempDir dir;
    sim::TerminalSim pad{sim::Protocol::Plain};
    sim::TerminalSim dpos{sim::Protocol::Dpos};
    FrontEnd fe;
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
    testkit::ScopedEnv com1{"SUITE_COM1", pad.devicePath()};
    testkit::ScopedEnv com2{"SUITE_COM2", dpos.devicePath()};
    testkit::ScopedEnv printer{"SUITE_PRINTER", (dir.path() / "ticket.raw").string()};
    platform::Module lib;
    SaleFn sale = nullptr;
    int (*payError)(char*, char*, char*) = nullptr;
    int (*release)() = nullptr;

    LibraryRig() {
        namespace fs = std::filesystem;
        const fs::path prog = dir.path() / "prog";
        testkit::LayOutProgram(prog, {"txncore.so", "padlink.so"});
        // The host passes the identity block as the card commands' key material.
        pad.setKeyMaterial({'1', '2', '3', '4', '5', '6', '7', '8'});
        sim::TestIdentity identity;
        identity.long1304 = true;  // reports the feature codes: large-amount input on the plain road
        pad.setIdentity(identity);
        if (lib.Load(prog / "txncore.so") != platform::ModuleError::Ok) return;
        auto init = lib.FindAs<int (*)(const PaySessionInit*)>("init_brisko");
        sale = lib.FindAs<SaleFn>("do_brisko_sale");
        payError = lib.FindAs<int (*)(char*, char*, char*)>("GetPayError");
        release = lib.FindAs<int (*)()>("Release_brisko");
        PaySessionInit in{};
        std::strcpy(in.softVer, "SW1");
        std::strcpy(in.hardVer, "HW1");
        if (!init || init(&in) != 0) sale = nullptr;
    }
    ~LibraryRig() {
        if (release) release();
    }
    std::filesystem::path prog() const { return dir.path() / "prog"; }

    // The system-parameter text of an order.
    static std::string Params(const std::string& order, const char* amount, const char* type,
                              const std::string& voided = "0") {
        return std::string("898440153990001|") + order + "|" + amount + "|" + type +
               "|127.0.0.1|9080|http://127.0.0.1/|商户|305440157220105|03055800|0| |0021| | | | |0|" +
               voided + "| | |00000000|";
    }
    std::string Error() const {
        char a[8] = {}, b[8] = {}, m[512] = {};
        payError(a, b, m);
        return m;
    }
};

}  // namespace saletest
