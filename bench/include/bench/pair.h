#pragma once

// The sides of a speed comparison measured in the same moments: each iteration
// runs all of them, in an order that changes every time, so that all meet the
// machine's load alike and their ratios hold where benches run apart drift.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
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
// ratios of each side to the last one, the base.
template <std::size_t N>
struct SideTimes {
    static_assert(N >= 2, "a base and at least one side against it");
    std::vector<double> wall[N], cpu[N], ratio[N - 1];
};

// before(side) runs untimed ahead of a side, run(side) is timed and returns
// false when the side failed, after(side) runs untimed behind it. A side that
// ends at a moment inside its run (a window seen) returns its own seconds
// instead, none when it failed; its CPU time is still the whole run's. The
// order of the sides goes through all its permutations, one per iteration, so
// each side runs as often before as after each other one. The iteration's time
// is that of all sides (manual time).
template <std::size_t N, class Before, class Run, class After>
SideTimes<N> MeasureSides(benchmark::State& state, double (*cpuNow)(), Before before, Run run, After after) {
    using Clock = std::chrono::steady_clock;
    SideTimes<N> t;
    int order[N];
    for (std::size_t k = 0; k < N; ++k) order[k] = int(k);
    for (auto _ : state) {
        double took[N] = {};
        std::next_permutation(order, order + N);
        for (const int side : order) {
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
        double all = 0;
        for (std::size_t k = 0; k < N; ++k) {
            t.wall[k].push_back(took[k]);
            all += took[k];
        }
        for (std::size_t k = 0; k + 1 < N; ++k) t.ratio[k].push_back(took[k] / took[N - 1]);
        state.SetIterationTime(all);
    }
    return t;
}

using PairTimes = SideTimes<2>;

// Two sides, which goes first swapped every time; the ratio is side 0's to side 1's.
template <class Before, class Run, class After>
PairTimes MeasurePair(benchmark::State& state, double (*cpuNow)(), Before before, Run run, After after) {
    return MeasureSides<2>(state, cpuNow, before, run, after);
}

// Counters <name>_us and <name>_cpu_us of each side's medians, the load (the
// one-minute figure at the end) and, for each side but the base, the median
// of its ratios with their quarters: <name>_ratio, <name>_ratio_q1 and
// <name>_ratio_q3 (of a pair: ratio, ratio_q1 and ratio_q3).
template <std::size_t N>
void SetSideCounters(benchmark::State& state, SideTimes<N> t, const std::string (&names)[N]) {
    for (std::size_t k = 0; k < N; ++k) {
        state.counters[names[k] + "_us"] = Median(t.wall[k]) * 1e6;
        state.counters[names[k] + "_cpu_us"] = Median(t.cpu[k]) * 1e6;
    }
    for (std::size_t k = 0; k + 1 < N; ++k) {
        const Quartiles r = QuartilesOf(t.ratio[k]);
        const std::string ratio = N == 2 ? "ratio" : names[k] + "_ratio";
        state.counters[ratio] = r.median;
        state.counters[ratio + "_q1"] = r.low;
        state.counters[ratio + "_q3"] = r.high;
    }
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    state.counters["load"] = load;
}

inline void SetPairCounters(benchmark::State& state, PairTimes t, const std::string& first,
                            const std::string& second) {
    SetSideCounters<2>(state, std::move(t), {first, second});
}

}  // namespace bench
