#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientdb/records.h"

// The rules of the work pages' paging bar and of the bank branch lookup.
namespace remit {

// Which buttons of the bar are on.
struct PagingButtons {
    bool firstPrev = false;  // 首页, 上一页
    bool nextLast = false;   // 下一页, 尾页
    bool go = false;
    bool operator==(const PagingButtons& o) const {
        return firstPrev == o.firstPrev && nextLast == o.nextLast && go == o.go;
    }
};
// The buttons for page `page` of `count`; nothing when they stay as they are
// (no page count yet, or one page with the current page below 1).
std::optional<PagingButtons> PagingFor(int page, int count, bool hasRows);

// The page the GO button moves to from the page box's text: nothing when the
// box is empty, not a number, below 1, above the page count or the current page.
std::optional<int> GoTarget(const std::string& box, int page, int count);

// The bar's buttons and the page each one asks for: nothing when it asks
// nothing. 下一页 on the last page sets `page` to the page count (never below 1).
enum class PagingStep { First, Prev, Next, Last, Go };
std::optional<int> PageToQuery(PagingStep step, int& page, int count, const std::string& box);

// The branches whose number, city name or name contains `keyword` (all of them
// for an empty keyword), each with its row number in `rows` (from 1).
// GetBankBranchesWithCity gives the city's name in CityID.
std::vector<std::pair<int, BankBranchRecord>> FilterBranches(const std::vector<BankBranchRecord>& rows,
                                                             const std::string& keyword);

}  // namespace remit
