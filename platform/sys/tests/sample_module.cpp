// A tiny library that the tests load at run time, as the suite loads its own.
#include <chrono>

#include "platform/named_mutex.h"

extern "C" __attribute__((visibility("default"))) int SampleAdd(int a, int b) { return a + b; }

// Takes and gives back the named mutex from this module's own code.
extern "C" __attribute__((visibility("default"))) int SampleTryMutex(const char* name) {
    platform::NamedMutex m(name);
    platform::NamedMutexLock lock(m, std::chrono::milliseconds(0));
    return static_cast<int>(lock.result());
}
