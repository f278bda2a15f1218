#pragma once

#include <cstdint>

namespace padlink {

// The millisecond tick the poll loops measure against; 32 bits, so it wraps
// after about 49.7 days, which the loops allow for.
std::uint32_t TickCount();

// Sleeps and waits are multiplied by the time scale (1 in the product). Tests
// shrink it so that a 100 s card wait or the 800 ms close pause takes
// milliseconds against the simulator.
void SleepMs(std::uint32_t ms);
std::uint32_t ScaledMs(std::uint32_t ms);
void SleepScaledMs(std::uint32_t scaledMs);  // already scaled
void SetTimeScale(double scale);
// Moves the tick count, so that tests can put it just before its wrap.
void SetTickOffset(std::uint32_t offset);

// Polls `ready` every `pollMs` until it returns true or `waitMs` has passed;
// when the deadline would pass the wrap of the tick count, makes at most 10
// polls 300 ms apart instead. Between polls `pause(ms)` waits (scaled ms); it
// may end early when what `ready` looks for has come, which keeps the poll
// count and the time-out but ends the wait on arrival.
template <class Ready, class Pause>
bool PollUntil(std::uint32_t waitMs, std::uint32_t pollMs, Ready ready, Pause pause) {
    const std::uint32_t t0 = TickCount();
    const std::uint32_t wait = ScaledMs(waitMs);
    if (static_cast<std::uint64_t>(t0) + wait <= 0xFFFFFFFFull) {
        const std::uint32_t deadline = t0 + wait;
        for (;;) {
            if (ready()) return true;
            if (TickCount() >= deadline) return false;
            pause(ScaledMs(pollMs));
        }
    }
    for (int i = 0; i < 10; ++i) {
        if (ready()) return true;
        pause(ScaledMs(300));
    }
    return false;
}

template <class Ready>
bool PollUntil(std::uint32_t waitMs, std::uint32_t pollMs, Ready ready) {
    return PollUntil(waitMs, pollMs, ready, [](std::uint32_t ms) { SleepScaledMs(ms); });
}

}  // namespace padlink
