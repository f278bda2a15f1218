// bankhost_sim --port N --keys HEX32: the front-end host for the demo, until stopped.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/bankhost_sim.h"

int main(int argc, char** argv) {
    int port = 0;
    std::string keys;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--port")) port = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--keys")) keys = argv[i + 1];
    }
    std::array<std::uint8_t, 16> key{};
    if (keys.size() != 32 || keys.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        std::fprintf(stderr, "usage: bankhost_sim --port N --keys <32 hex digits>\n");
        return 2;
    }
    for (std::size_t i = 0; i < 16; ++i) key[i] = std::uint8_t(std::stoi(keys.substr(2 * i, 2), nullptr, 16));
    sim::BankHostSim host(key, std::uint16_t(port));
    std::printf("bankhost_sim on 127.0.0.1:%u\n", unsigned(host.port()));
    std::fflush(stdout);
    for (;;) pause();
}
