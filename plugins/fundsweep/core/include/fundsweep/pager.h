#pragma once

#include <optional>

namespace fund {

// Which buttons of the paging bar stay enabled for page `page` of `count`;
// nullopt where the bar is left as it is (no pages yet).
struct PagerButtons {
    bool first = false, prev = false, next = false, last = false, go = false;
    bool operator==(const PagerButtons& o) const {
        return first == o.first && prev == o.prev && next == o.next && last == o.last && go == o.go;
    }
};
std::optional<PagerButtons> PagerFor(bool enable, int page, int count);

}  // namespace fund
