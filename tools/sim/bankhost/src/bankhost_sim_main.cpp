// bankhost_sim --port N --keys HEX32 [--iso-key HEX16]: the front-end host for the demo, until stopped.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/bankhost_sim.h"

int main(int argc, char** argv) {
    int port = 0;
    std::string keys, isoKey;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--port")) port = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--keys")) keys = argv[i + 1];
        else if (!std::strcmp(argv[i], "--iso-key")) isoKey = argv[i + 1];
    }
    std::array<std::uint8_t, 16> key{};
    const auto hex = [](const std::string& s, std::size_t n) {
        return s.size() == n && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    };
    if (!hex(keys, 32) || (!isoKey.empty() && !hex(isoKey, 16))) {
        std::fprintf(stderr, "usage: bankhost_sim --port N --keys <32 hex digits> [--iso-key <16 hex digits>]\n");
        return 2;
    }
    for (std::size_t i = 0; i < 16; ++i) key[i] = std::uint8_t(std::stoi(keys.substr(2 * i, 2), nullptr, 16));
    sim::BankHostSim host(key, std::uint16_t(port));
    if (!isoKey.empty()) {
        std::array<std::uint8_t, 8> k{};
        for (std::size_t i = 0; i < 8; ++i) k[i] = std::uint8_t(std::stoi(isoKey.substr(2 * i, 2), nullptr, 16));
        host.setIsoKey(k);
    }
    std::printf("bankhost_sim on 127.0.0.1:%u\n", unsigned(host.port()));
    std::fflush(stdout);
    for (;;) pause();
}
