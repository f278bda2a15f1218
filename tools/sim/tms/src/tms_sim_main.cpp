// The terminal-management server for the demo: answers the version query.
//   tms_sim [--port 3459] [--code 00] [--level 0] [--version V1.0A0000010203]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "sim/tms_server.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) {
    gStop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    int port = 3459;
    sim::TmsAnswer answer;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--port")
            port = std::atoi(argv[i + 1]);
        else if (opt == "--code")
            answer.code = argv[i + 1];
        else if (opt == "--level")
            answer.level = argv[i + 1][0];
        else if (opt == "--version")
            answer.version = argv[i + 1];
        else {
            std::fprintf(stderr, "unknown option %s\n", opt.c_str());
            return 2;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    sim::TmsServer server(static_cast<std::uint16_t>(port));
    server.setDefault(answer);
    std::printf("tms_sim listening on 127.0.0.1:%u\n", server.port());
    std::fflush(stdout);
    std::size_t seen = 0;
    while (!gStop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto reqs = server.requests();
        for (; seen < reqs.size(); ++seen)
            std::printf("query %s from %s\n", reqs[seen].queryCode().c_str(), reqs[seen].serial().c_str());
        std::fflush(stdout);
    }
    return 0;
}
