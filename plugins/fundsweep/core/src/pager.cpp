#include "fundsweep/pager.h"

namespace fund {

std::optional<PagerButtons> PagerFor(bool enable, int p, int c) {
    if (!enable) return PagerButtons{};
    if (c <= p && c == 1) return PagerButtons{};
    if (c <= p && c > 1) return PagerButtons{true, true, false, false, true};
    if (p == 1 && c > p) return PagerButtons{false, false, true, true, true};
    if (p < c && c > 1) return PagerButtons{true, true, true, true, true};
    return std::nullopt;
}

}  // namespace fund
