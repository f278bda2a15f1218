// bankhost_sim --port N --keys HEX32 [--iso-key HEX16] [--full-key HEX32] [--port-file FILE]: the
// front-end host for the demo and the benchmarks, until stopped. --full-key answers the sign-on
// with the full-encryption keys and enciphers the card replies under it; --port-file receives
// the port listened on (0 picks a free one).
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/bankhost_sim.h"
#include "sim/logistics_host_sim.h"

int main(int argc, char** argv) {
    if (argc == 2 && !std::strcmp(argv[1], "--logistics")) {
        sim::LogisticsHostSim host;
        std::printf("bankhost_sim on 127.0.0.1:%u\n", unsigned(host.port()));
        std::fflush(stdout);
        for (;;) pause();
    }
    int port = 0;
    std::string keys, isoKey, fullKey, portFile;
    for (int i = 1; i + 1 < argc; i += 2) {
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
    std::printf("bankhost_sim on 127.0.0.1:%u\n", unsigned(host.port()));
    std::fflush(stdout);
    if (!portFile.empty()) {
        // Written whole under another name, then renamed: a reader never sees half a number.
        std::ofstream(portFile + ".tmp") << host.port() << "\n";
        std::rename((portFile + ".tmp").c_str(), portFile.c_str());
    }
    for (;;) pause();
}
