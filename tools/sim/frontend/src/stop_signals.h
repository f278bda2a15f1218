#pragma once

#include <csignal>

#include <pthread.h>

namespace sim {

// SIGINT and SIGTERM blocked in this thread and every thread started after,
// so that only the main thread's sigwait sees them. Call before any thread starts.
inline sigset_t BlockStopSignals() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGINT);
    sigaddset(&s, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
    return s;
}

}  // namespace sim
