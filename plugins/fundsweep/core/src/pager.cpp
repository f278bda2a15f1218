#include "fundsweep/pager.h"

#include "remitdesk/paging.h"

namespace fund {

// The payout pages' bar rules, each button on its own.
std::optional<PagerButtons> PagerFor(bool enable, int p, int c) {
    const auto s = remit::PagingFor(p, c, enable);
    if (!s) return std::nullopt;
    return PagerButtons{s->firstPrev, s->firstPrev, s->nextLast, s->nextLast, s->go};
}

}  // namespace fund
