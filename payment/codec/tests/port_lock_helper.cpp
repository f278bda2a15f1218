// The second process of the port-lock tests.
//   hold <name> <ms>   take the port, give it up when asked (exit 0) or at the time-out (1)
//   crash <name>       take the port and die without giving it up
//   state <name>       exit with the state seen (10 + state)
//   take <name>        exit 0 when the port could be taken, 1 when refused
//   grab <name> <ms>   exit 0 after holding the port for ms, 1 when refused
//   request <name>     exit 0 when the holder was asked for the port, 1 when not
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "codec/com_port_lock.h"

int main(int argc, char** argv) {
    if (argc < 3) return 64;
    const std::string mode = argv[1];
    codec::CComPortLock lock;
    if (lock.Map(argv[2]) != 0) return 65;
    if (mode == "state") return 10 + lock.GetState();
    if (mode == "take") return lock.SetTaken() ? 0 : 1;
    if (mode == "grab" && argc > 3) {
        if (!lock.SetTaken()) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
        return 0;
    }
    if (mode == "request") return lock.SetRequested() ? 0 : 1;
    if (!lock.SetTaken()) return 66;
    if (mode == "crash") std::_Exit(3);
    if (mode == "hold" && argc > 3) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[3]));
        while (std::chrono::steady_clock::now() < until) {
            if (lock.GetState() == codec::kPortRequested) return lock.Release() ? 0 : 67;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        (void)lock.Release();
        return 1;
    }
    return 64;
}
