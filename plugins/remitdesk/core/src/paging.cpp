#include "remitdesk/paging.h"

#include <algorithm>
#include <cstdlib>

#include "base/gbk_cut.h"

namespace remit {

std::optional<PagingButtons> PagingFor(int page, int count, bool hasRows) {
    if (!hasRows) return PagingButtons{};
    if (count <= page && count == 1) return PagingButtons{};
    if (count <= page && count > 1) return PagingButtons{true, false, true};
    if (page == 1 && count > 1) return PagingButtons{false, true, true};
    if (page < count && page != 1 && count > 1) return PagingButtons{true, true, true};
    return std::nullopt;
}

std::optional<int> GoTarget(const std::string& box, int page, int count) {
    if (box.empty() || box.size() > 9) return std::nullopt;
    for (char c : box)
        if (c < '0' || c > '9') return std::nullopt;
    const int n = std::atoi(box.c_str());
    // Page 0 does not exist: the query would ask the server for an empty page.
    if (n < 1 || n > count || n == page) return std::nullopt;
    return n;
}

std::optional<int> PageToQuery(PagingStep step, int& page, int count, const std::string& box) {
    switch (step) {
        case PagingStep::First:
            return 1;
        case PagingStep::Prev:
            if (page > 1) return page - 1;
            return std::nullopt;
        case PagingStep::Next:
            if (page < count) return page + 1;
            page = std::max(1, count);
            return std::nullopt;
        case PagingStep::Last:
            if (count < 1) return std::nullopt;  // no page 0 to ask for
            return count;
        case PagingStep::Go:
            return GoTarget(box, page, count);
    }
    return std::nullopt;
}

std::vector<std::pair<int, BankBranchRecord>> FilterBranches(const std::vector<BankBranchRecord>& rows,
                                                             const std::string& keyword) {
    std::vector<std::pair<int, BankBranchRecord>> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& b = rows[i];
        // GBK-aware: a keyword never matches across two characters.
        const auto has = [&](const std::string& t) {
            return FindGbkText(t, keyword) != std::string_view::npos;
        };
        if (keyword.empty() || has(b.BankId) || has(b.CityID) || has(b.BankName))
            out.emplace_back(int(i) + 1, b);
    }
    return out;
}

}  // namespace remit
