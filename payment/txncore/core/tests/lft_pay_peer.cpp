// Another process that wants the terminal port: asks the holder through the
// port lock, waits until it is free, holds it a moment and gives it back.
//   lft_pay_peer <lock name> <hold ms> [file made once the port is held]
// Exit 0 done; 2 the holder never took the request; 3 it never freed the port;
// 4 the port could not be taken.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "codec/com_port_lock.h"

int main(int argc, char** argv) {
    if (argc < 3) return 64;
    using clock = std::chrono::steady_clock;
    codec::CComPortLock lock;
    if (lock.Map(argv[1]) != 0) return 65;
    auto until = clock::now() + std::chrono::seconds(10);
    while (!lock.SetRequested()) {
        if (clock::now() > until) return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    until = clock::now() + std::chrono::seconds(10);
    while (lock.GetState() != codec::kPortFree) {
        if (clock::now() > until) return 3;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!lock.SetTaken()) return 4;
    if (argc > 3) std::fclose(std::fopen(argv[3], "w"));
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    return lock.Release() ? 0 : 5;
}
