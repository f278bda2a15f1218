#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "countertill/till_state.h"

inline constexpr const char* kNoGoodsEntry = "没有您要查找的商品";

// A record's line in the drop-down: goods number, name, price and stock in
// fields of fixed GBK byte widths, joined by "/", "/￥" and "/库存:".
std::string SearchDisplayLine(const SearchGoodsRecord& rec);

// Where `needle` starts in `line` with ASCII letters of either case alike,
// walking whole GBK characters (a trail byte is never folded); npos when
// absent or the needle is empty.
std::size_t FindFolded(std::string_view line, std::string_view needle);

// The lines holding `typed`, in their order, and the best: the one whose
// match starts earliest (-1 when none).
struct FilteredLines {
    std::vector<int> lines;  // indices into the lines given
    int best = -1;           // an index into `lines`
};
FilteredLines FilterSearchLines(const std::vector<std::string>& lines, std::string_view typed);

// The goods of the program folder's client.db holding `text` in their number
// or name, at most ten, into `page` (cleared first). False when the store
// could not be opened (the page is then left as it was).
bool SearchGoodsByText(const std::string& appDir, std::string_view text, clientdb::GoodsSearchPage& page);

// A text without its leading and trailing blanks.
std::string TrimBlanks(std::string_view text);
