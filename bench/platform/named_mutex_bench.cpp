#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>

#include "platform/named_mutex.h"

namespace {

// The store takes "buginfo" around each statement: the uncontended round trip.
void BM_NamedMutexWaitRelease(benchmark::State& state) {
    platform::NamedMutex m("bench-buginfo-" + std::to_string(getpid()));
    for (auto _ : state) {
        if (m.Wait(std::chrono::milliseconds(1000)) != platform::WaitResult::Signaled) state.SkipWithError("wait");
        m.Release();
    }
}
BENCHMARK(BM_NamedMutexWaitRelease);

void BM_NamedMutexReenter(benchmark::State& state) {
    platform::NamedMutex m("bench-reenter-" + std::to_string(getpid()));
    (void)m.Wait(std::chrono::milliseconds(1000));
    for (auto _ : state) {
        (void)m.Wait(std::chrono::milliseconds(0));
        m.Release();
    }
    m.Release();
}
BENCHMARK(BM_NamedMutexReenter);

}  // namespace
