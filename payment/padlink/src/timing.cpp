#include "padlink/timing.h"

#include <atomic>
#include <chrono>

#include "platform/clock.h"

namespace padlink {

namespace {
std::atomic<double> gScale{1.0};
std::atomic<std::uint32_t> gTickOffset{0};
}  // namespace

std::uint32_t TickCount() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
               duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() & 0xFFFFFFFFu) +
           gTickOffset.load(std::memory_order_relaxed);
}

std::uint32_t ScaledMs(std::uint32_t ms) {
    const double s = gScale.load(std::memory_order_relaxed);
    if (s == 1.0) return ms;
    const double v = ms * s;
    return ms == 0 ? 0 : (v < 1.0 ? 1u : static_cast<std::uint32_t>(v));
}

void SleepMs(std::uint32_t ms) {
    SleepScaledMs(ScaledMs(ms));
}

void SleepScaledMs(std::uint32_t ms) {
    platform::SleepMs(ms);
}

void SetTickOffset(std::uint32_t offset) {
    gTickOffset.store(offset);
}

void SetTimeScale(double scale) {
    gScale.store(scale > 0 ? scale : 1.0);
}

}  // namespace padlink
