/*
 * Does the arithmetic of paging and turns search input into a database filter. It touches no
 * window and no database, so each result depends on the arguments alone.
 */
#include "procureledger/procure_paging.h"

#include <cstdlib>

namespace procure {

using clientdb::sql::Condition;

// Rounds up, so a partly filled last page counts: kRowsPerPage orders make 1 page, one order more
// makes 2.
int PageCount(int total) {
    return total <= 0 ? 0 : (total + kRowsPerPage - 1) / kRowsPerPage;
}

PagingButtons EnabledButtons(int page, int pageCount) {
    if (pageCount <= 1) return {};
    if (page <= 1) return {false, true, true};
    if (page < pageCount) return {true, true, true};
    return {true, false, true};
}

GoStep EvaluateGo(const std::string& text, int currentPage, int pageCount) {
    const std::size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const std::string trimmed = text.substr(a, text.find_last_not_of(" \t") - a + 1);
    const long n = std::strtol(trimmed.c_str(), nullptr, 10);
    // On page 2 of 5, "3" asks for a load, while "2", "6" and "-1" do nothing. Text such as "abc"
    // parses as 0 and, like "0", only redraws the label.
    if (n == currentPage || n > pageCount || n < 0) return {};
    if (n == 0) return {false, true, 0};
    return {true, true, int(n)};
}

// The filter is assigned only when the result is Changed; with the other outcomes the caller's
// previous filter stays in force.
SearchOutcome BuildSearchFilter(const SearchInput& in, Condition& filter) {
    if (in.field.empty()) return SearchOutcome::NoSelection;
    if (in.field == "CaigsName" || in.field == "OrderNo") {
        if (in.text.empty()) return SearchOutcome::Kept;
        filter = in.field == "CaigsName" ? Condition::Contains("cgsname", in.text)
                                         : Condition::Contains("orderno", in.text);
        return SearchOutcome::Changed;
    }
    if (in.field == "OrderStatus") {
        filter = Condition::Eq("orderstatues", in.state);
        return SearchOutcome::Changed;
    }
    if (in.field == "OrderTime") {
        // The dates are compared as text, which orders them properly only while they are written
        // year first and at fixed width.
        if (!in.start.empty() && !in.end.empty() && in.start > in.end) return SearchOutcome::BadRange;
        if (in.start.empty() || in.end.empty()) return SearchOutcome::Kept;
        // The time is appended so that orders placed during the end day still match; the same day
        // in both fields selects that whole day.
        filter = Condition::Ge("ordertime", in.start).And(Condition::Le("ordertime", in.end + " 23:59:59"));
        return SearchOutcome::Changed;
    }
    if (in.field == "AllOrder") {
        filter = Condition();
        return SearchOutcome::Changed;
    }
    return SearchOutcome::NoSelection;
}

}  // namespace procure
