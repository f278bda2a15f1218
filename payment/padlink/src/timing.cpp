#include "padlink/timing.h"

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "platform/clock.h"

namespace padlink {

namespace {
// SUITE_PADLINK_TIME_SCALE (tests only): a factor in (0, 1] for the pauses and
// time-outs of a library loaded by another program's test.
double InitialScale() {
    const char* text = std::getenv("SUITE_PADLINK_TIME_SCALE");
    if (!text || !*text) return 1.0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    return *end == '\0' && v > 0 && v <= 1.0 ? v : 1.0;
}
std::atomic<double> gScale{InitialScale()};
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
