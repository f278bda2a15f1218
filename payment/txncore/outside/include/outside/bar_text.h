#pragma once

// Bar texts of the text-only callers: every field between two '|', a leading
// and a trailing bar, fields in record order.

#include <cstddef>
#include <string>
#include <vector>

#include "outside/records.h"

namespace txncore::outside {

// A destination of one field: its place and width.
struct BarField {
    char* at;
    std::size_t width;
};

enum class [[nodiscard]] BarParse {
    Ok,
    TooFewFields,   // the text ended before the last expected field
    FieldTooLong,   // a field longer than its destination
};

// One pass over the text: the characters between two bars go into the next
// destination, zeroed to its width first (a field of exactly its width stays
// unterminated). The first field starts at the second character, so a text that
// does not begin with a bar loses its first character; fields beyond the last
// destination are skipped.
BarParse ParseBarFields(const char* text, const std::vector<BarField>& fields);

// The eight fields of the order text.
BarParse ParseOrderText(const char* text, OnewayOrderInfo& info);
// The goods count of an order; -1 when it is not a number from 0 to kMaxGoodsKinds.
inline constexpr int kMaxGoodsKinds = 9999;
int GoodsKinds(const OnewayOrderInfo& info);
// `count` entries of eight fields each.
BarParse ParseGoodsText(const char* text, OrderGoodsEntry* goods, int count);
// The seventeen fields of a result block.
BarParse ParsePayBckText(const char* text, PayBckInfo& info);

// "|" field 1 "|" ... "|" field 17 "|", each up to its first zero byte.
std::string PayBckText(const PayBckInfo& info);

// A fixed field's text: up to its first zero byte, at most `count` characters.
template <std::size_t N>
std::string FieldText(const char (&field)[N], std::size_t count = N) {
    std::size_t n = 0;
    while (n < N && n < count && field[n]) ++n;
    return std::string(field, n);
}

}  // namespace txncore::outside
