#pragma once

// txncore.so as an outside program meets it: copied with its neighbours into
// a program folder of its own and started as a cashier program starts it;
// and the terminal simulator's pass-through answers the road's tests script.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include "platform/module.h"
#include "sim/terminal_sim.h"
#include "testkit/program_files.h"

namespace pospt {

struct PaySessionInit {
    char softVer[32];
    char hardVer[32];
    std::uint64_t pinEchoWindow, cardNumberWindow, messageWindow;
};

// The libraries are copied (each folder loads its own).
using testkit::LayOutProgram;
inline void MakeProgramFolder(const std::filesystem::path& prog, std::initializer_list<const char*> libraries) {
    LayOutProgram(prog, libraries);
}

// txncore.so from that folder, started with test versions; false when it did not load or start.
inline bool StartCore(platform::Module& lib, const std::filesystem::path& prog) {
    if (lib.Load(prog / "txncore.so") != platform::ModuleError::Ok) return false;
    auto init = lib.FindAs<int (*)(const PaySessionInit*)>("init_brisko");
    PaySessionInit in{};
    std::strcpy(in.softVer, "SW1");
    std::strcpy(in.hardVer, "HW1");
    return init && init(&in) == 0;
}

inline void ReleaseCore(platform::Module& lib) {
    if (auto release = lib.FindAs<int (*)()>("Release_brisko")) release();
}

inline sim::TerminalScript Step(std::uint8_t control, std::optional<std::string> data = std::nullopt) {
    sim::PassThroughStep s;
    s.control = control;
    s.terminalData = std::move(data);
    return sim::passThroughAnswer(s);
}

inline sim::TerminalScript Refusal(int result) {
    sim::PassThroughStep s;
    s.result = result;
    return sim::passThroughAnswer(s);
}

inline std::string Tag(const std::map<std::string, sim::Bytes>& tags, const char* name) {
    const auto it = tags.find(name);
    return it == tags.end() ? std::string() : std::string(it->second.begin(), it->second.end());
}

}  // namespace pospt
