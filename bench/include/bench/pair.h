#pragma once

// Two sides of a speed pair measured in the same moments: each iteration runs
// both, which goes first swapped every time, so that both meet the machine's
// load alike and their ratio holds where two benches run apart drift.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace bench {

inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Quartiles {
    double low, median, high;
};

// The quarters and the median of `v` (reordered).
inline Quartiles QuartilesOf(std::vector<double>& v) {
    auto at = [&](std::size_t k) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
        return v[k];
    };
    if (v.empty()) return {0, 0, 0};
    return {at(v.size() / 4), at(v.size() / 2), at(v.size() * 3 / 4)};
}

inline double Median(std::vector<double> v) {
    return QuartilesOf(v).median;
}

// Each side's wall and CPU seconds per iteration, and the iterations' own
// ratios of side 0 to side 1.
struct PairTimes {
    std::vector<double> wall[2], cpu[2], ratio;
};

// before(side) runs untimed ahead of a side, run(side) is timed and returns
// false when the side failed, after(side) runs untimed behind it. A side that
// ends at a moment inside its run (a window seen) returns its own seconds
// instead, none when it failed; its CPU time is still the whole run's. The
// iteration's time is the pair's (manual time).
template <class Before, class Run, class After>
PairTimes MeasurePair(benchmark::State& state, double (*cpuNow)(), Before before, Run run, After after) {
    using Clock = std::chrono::steady_clock;
    PairTimes t;
    bool secondFirst = false;
    for (auto _ : state) {
        double took[2] = {};
        secondFirst = !secondFirst;
        for (const int side : {int(secondFirst), int(!secondFirst)}) {
            before(side);
            const double cpuStart = cpuNow();
            const auto start = Clock::now();
            const auto result = run(side);
            took[side] = std::chrono::duration<double>(Clock::now() - start).count();
            bool ok = false;
            if constexpr (std::is_same_v<std::decay_t<decltype(result)>, std::optional<double>>) {
                ok = result.has_value();
                if (ok) took[side] = *result;
            } else {
                ok = result;
            }
            t.cpu[side].push_back(cpuNow() - cpuStart);
            if (!ok) state.SkipWithError("a side failed");
            after(side);
        }
        t.wall[0].push_back(took[0]);
        t.wall[1].push_back(took[1]);
        t.ratio.push_back(took[0] / took[1]);
        state.SetIterationTime(took[0] + took[1]);
    }
    return t;
}

// Counters <name>_us and <name>_cpu_us of each side's medians, ratio with
// ratio_q1 and ratio_q3, and load: the one-minute figure at the end.
inline void SetPairCounters(benchmark::State& state, PairTimes t, const std::string& first,
                            const std::string& second) {
    const Quartiles r = QuartilesOf(t.ratio);
    state.counters[first + "_us"] = Median(t.wall[0]) * 1e6;
    state.counters[second + "_us"] = Median(t.wall[1]) * 1e6;
    state.counters["ratio"] = r.median;
    state.counters["ratio_q1"] = r.low;
    state.counters["ratio_q3"] = r.high;
    state.counters[first + "_cpu_us"] = Median(t.cpu[0]) * 1e6;
    state.counters[second + "_cpu_us"] = Median(t.cpu[1]) * 1e6;
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    state.counters["load"] = load;
}

}  // namespace bench
