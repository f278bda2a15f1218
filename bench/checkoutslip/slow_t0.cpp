// A payment library whose T+0 query answers after 500 ms, as a slow front end would.
#include <chrono>
#include <cstring>
#include <thread>

extern "C" __attribute__((visibility("default"))) int do_T0Query(const char*, const char*, const char*, const char*,
                                                                   char* answer1024) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const char answer[] = "1000000012345000000000100003abc01000";
    std::memcpy(answer1024, answer, sizeof answer);
    return 0;
}
