// bankhost_sim --port N --keys HEX32 [--iso-key HEX16] [--full-key HEX32] [--port-file FILE]: the
// front-end host for the demo and the benchmarks, until stopped. --full-key answers the sign-on
// with the full-encryption keys and enciphers the card replies under it; --port-file receives
// the port listened on (0 picks a free one). --fault TYPE:SCRIPT (repeatable) answers every request
// of that type (decimal, as 19 for the sale) with a fault: parts joined by ',', of silent, close,
// cut=N (the first N bytes, then hang up), garble, twice, split, delay=MS, code=XXX, result=XXX.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/bankhost_sim.h"
#include "sim/fault_text.h"
#include "sim/logistics_host_sim.h"

namespace {

std::optional<sim::BankHostScript> ParseFault(const std::string& text) {
    sim::BankHostScript s;
    for (const sim::FaultPart& p : sim::SplitFaultText(text)) {
        const long n = p.count();
        if (!p.value && p.name == "silent")
            s.silent = true;
        else if (!p.value && p.name == "close")
            s.fault = sim::BankHostFault::Close;
        else if (!p.value && p.name == "garble")
            s.fault = sim::BankHostFault::Garbled;
        else if (!p.value && p.name == "twice")
            s.fault = sim::BankHostFault::Twice;
        else if (!p.value && p.name == "split")
            s.fault = sim::BankHostFault::Split;
        else if (p.name == "cut" && n >= 0) {
            s.fault = sim::BankHostFault::Cut;
            s.cutAfter = static_cast<std::size_t>(n);
        } else if (p.name == "delay" && n >= 0)
            s.delay = std::chrono::milliseconds(n);
        else if (p.name == "code" && p.value && p.value->size() == 3)
            s.code = *p.value;
        else if (p.name == "result" && p.value && p.value->size() == 3)
            s.result = *p.value;
        else
            return std::nullopt;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && !std::strcmp(argv[1], "--logistics")) {
        sim::LogisticsHostSim host;
        std::printf("bankhost_sim on 127.0.0.1:%u\n", unsigned(host.port()));
        std::fflush(stdout);
        for (;;) pause();
    }
    int port = 0;
    std::string keys, isoKey, fullKey, portFile;
    std::vector<std::pair<int, sim::BankHostScript>> faults;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--fault")) {
            const std::string f = argv[i + 1];
            const std::size_t colon = f.find(':');
            const int type = colon == std::string::npos ? 0 : std::atoi(f.substr(0, colon).c_str());
            const auto script = type > 0 ? ParseFault(f.substr(colon + 1)) : std::nullopt;
            if (!script) {
                std::fprintf(stderr, "bankhost_sim: bad fault %s\n", f.c_str());
                return 2;
            }
            faults.emplace_back(type, *script);
            continue;
        }
        if (!std::strcmp(argv[i], "--port")) port = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--keys")) keys = argv[i + 1];
        else if (!std::strcmp(argv[i], "--iso-key")) isoKey = argv[i + 1];
        else if (!std::strcmp(argv[i], "--full-key")) fullKey = argv[i + 1];
        else if (!std::strcmp(argv[i], "--port-file")) portFile = argv[i + 1];
    }
    std::array<std::uint8_t, 16> key{};
    const auto hex = [](const std::string& s, std::size_t n) {
        return s.size() == n && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    };
    if (!hex(keys, 32) || (!isoKey.empty() && !hex(isoKey, 16)) || (!fullKey.empty() && !hex(fullKey, 32))) {
        std::fprintf(stderr,
                     "usage: bankhost_sim --port N --keys <32 hex digits> [--iso-key <16 hex digits>]"
                     " [--full-key <32 hex digits>] [--port-file FILE]\n");
        return 2;
    }
    for (std::size_t i = 0; i < 16; ++i) key[i] = std::uint8_t(std::stoi(keys.substr(2 * i, 2), nullptr, 16));
    sim::BankHostSim host(key, std::uint16_t(port));
    if (!isoKey.empty()) {
        std::array<std::uint8_t, 8> k{};
        for (std::size_t i = 0; i < 8; ++i) k[i] = std::uint8_t(std::stoi(isoKey.substr(2 * i, 2), nullptr, 16));
        host.setIsoKey(k);
    }
    if (!fullKey.empty()) {
        std::array<std::uint8_t, 16> k{};
        for (std::size_t i = 0; i < 16; ++i) k[i] = std::uint8_t(std::stoi(fullKey.substr(2 * i, 2), nullptr, 16));
        host.setFullEncryptionKey(k);
        sim::BankHostScript full;
        full.fullEncryption = true;
        host.script(10, full);
    }
    for (const auto& [type, script] : faults) host.script(type, script);
    std::printf("bankhost_sim on 127.0.0.1:%u\n", unsigned(host.port()));
    std::fflush(stdout);
    if (!portFile.empty()) {
        // Written whole under another name, then renamed: a reader never sees half a number.
        std::ofstream(portFile + ".tmp") << host.port() << "\n";
        std::rename((portFile + ".tmp").c_str(), portFile.c_str());
    }
    for (;;) pause();
}
