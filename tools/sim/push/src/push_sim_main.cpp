// push_sim: the notice push server for the demo.
//   push_sim [--port <n>] [--notices <file>] [--every <ms>]
// Each line of the file is pushed as one text, one every <ms> after a client
// announced itself, round and round.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/push_server.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    int port = 10001, every = 5000;
    std::vector<std::string> notices;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--port")) port = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--every")) every = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--notices")) {
            std::ifstream in(argv[i + 1], std::ios::binary);
            for (std::string l; std::getline(in, l);)
                if (!l.empty()) notices.push_back(l);
        }
    }
    if (notices.empty())
        notices.push_back(sim::InfoDataText({{"Id", "1"}, {"Type", "2"}, {"Title", "演示消息"}, {"Abstractcontent", "一条推送的演示消息"}}));
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    sim::PushServer server(port);
    std::printf("push_sim listening on 127.0.0.1:%d\n", server.port());
    std::fflush(stdout);
    std::size_t next = 0;
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(every > 0 ? every : 1000));
        if (!server.logins().empty() && server.Push(notices[next % notices.size()])) ++next;
    }
    return 0;
}
