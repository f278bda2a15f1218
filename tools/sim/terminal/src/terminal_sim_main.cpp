// The terminal simulator for the demo: serves one pseudo-terminal and prints
// the slave device path, then answers until it is stopped.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sim/terminal_sim.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) {
    gStop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    sim::Protocol p = sim::Protocol::Plain;
    bool long1304 = false;
    bool passThroughRun = false;  // 9003 commands run a whole sale
    std::string pathFile;
    sim::Bytes fullKey, keyMaterial;
    std::vector<std::pair<std::string, sim::TerminalScript>> faults;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--path-file" && i + 1 < argc) {
            pathFile = argv[++i];
            continue;
        }
        if (a == "--key-material" && i + 1 < argc) {
            // The 8 bytes the card and input keys come from (the control's terminal number).
            const std::string m = argv[++i];
            if (m.size() != 8) {
                std::fprintf(stderr, "--key-material takes 8 characters\n");
                return 2;
            }
            keyMaterial.assign(m.begin(), m.end());
            continue;
        }
        if (a == "--full-key" && i + 1 < argc) {
            // The full-encryption key shared with the front end, 32 hex digits.
            const std::string h = argv[++i];
            if (h.size() != 32 || h.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                std::fprintf(stderr, "--full-key takes 32 hex digits\n");
                return 2;
            }
            for (std::size_t k = 0; k < 16; ++k)
                fullKey.push_back(static_cast<std::uint8_t>(std::stoi(h.substr(2 * k, 2), nullptr, 16)));
            continue;
        }
        if (a == "--fault" && i + 1 < argc) {
            // The next request with that code meets the fault: "1007:silent", "1005:cut=3,twice".
            const std::string f = argv[++i];
            const std::size_t colon = f.find(':');
            const auto script = colon == std::string::npos ? std::nullopt : sim::parseTerminalFault(f.substr(colon + 1));
            if (!script || colon == 0) {
                std::fprintf(stderr, "terminal_sim: bad fault %s\n", f.c_str());
                return 2;
            }
            faults.emplace_back(f.substr(0, colon), *script);
            continue;
        }
        if (a == "--landi")
            p = sim::Protocol::Landi;
        else if (a == "--dpos")
            p = sim::Protocol::Dpos;
        else if (a == "--display")
            p = sim::Protocol::Display;
        else if (a == "--plain")
            p = sim::Protocol::Plain;
        else if (a == "--combined")
            p = sim::Protocol::Combined;
        else if (a == "--features")
            long1304 = true;
        else if (a == "--pass-through-run")
            passThroughRun = true;
        else {
            std::fprintf(
                stderr,
                "usage: terminal_sim [--plain|--landi|--combined|--dpos|--display] [--features] [--pass-through-run]"
                " [--key-material TEXT8] [--full-key HEX32]"
                " [--path-file FILE] [--fault CODE:SCRIPT]...\n"
                "  SCRIPT: silent,garble,truncate,cut=BYTES,twice,delay=MS,status=TEXT (one request each)\n");
            return 2;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    sim::TerminalSim t(p);
    sim::TestIdentity id;
    id.long1304 = long1304;
    t.setIdentity(id);
    t.setPassThroughRun(passThroughRun);
    if (!fullKey.empty()) t.setFullEncryptionKey(fullKey);
    if (!keyMaterial.empty()) t.setKeyMaterial(keyMaterial);
    for (auto& [code, script] : faults) t.script(code, std::move(script));
    std::printf("%s\n", t.devicePath().c_str());
    std::fflush(stdout);
    if (!pathFile.empty()) {
        // Written whole under another name, then renamed: a reader never sees half a path.
        std::ofstream(pathFile + ".tmp") << t.devicePath() << "\n";
        std::rename((pathFile + ".tmp").c_str(), pathFile.c_str());
    }
    std::size_t seen = 0;
    while (!gStop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto frames = t.frames();
        for (; seen < frames.size(); ++seen)
            std::fprintf(stderr, "frame %s %zu bytes%s\n", frames[seen].code.c_str(),
                         frames[seen].bytes.size(), frames[seen].valid ? "" : " (garbled)");
    }
    return 0;
}
