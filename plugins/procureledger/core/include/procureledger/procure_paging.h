#pragma once

#include <string>

#include "clientdb/sql.h"

namespace procure {

inline constexpr int kRowsPerPage = 10;

int PageCount(int total);

// Which paging buttons are enabled for a page of a page count.
struct PagingButtons {
    bool firstPrev = false;  // 首页, 上一页
    bool nextLast = false;   // 下一页, 尾页
    bool go = false;
};
PagingButtons EnabledButtons(int page, int pageCount);

// What "Go" does with the text of the page edit.
struct GoStep {
    bool load = false;   // go to `page`: load it and set the buttons
    bool label = false;  // rewrite the page label
    int page = 0;
};
GoStep EvaluateGo(const std::string& text, int currentPage, int pageCount);

enum class SearchOutcome { NoSelection, Kept, BadRange, Changed };

// The search inputs: the field's key, the edit's text, the state combo's key
// and the two picker dates ("%Y-%m-%d", empty without a valid date).
struct SearchInput {
    std::string field;
    std::string text;
    std::string state;
    std::string start, end;
};
// The filter a search gives: every text a bound value, never statement text.
SearchOutcome BuildSearchFilter(const SearchInput& in, clientdb::sql::Condition& filter);

}  // namespace procure
