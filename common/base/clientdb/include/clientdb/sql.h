#pragma once

// A small typed builder for the parts of a statement that callers choose: the
// table, the column and the condition. Names come only from the calling code;
// every value becomes a bound parameter, so no value can change a statement.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace clientdb::sql {

// A table or column name written into the calling code.
class Name {
public:
    template <std::size_t N>
    constexpr Name(const char (&text)[N]) : text_(text, N - 1) {}  // NOLINT: literals convert
    constexpr std::string_view text() const { return text_; }
    // Letters, digits and '_', not starting with a digit.
    bool valid() const;

private:
    std::string_view text_;
};

// A condition over columns with bound values; empty matches every row.
class Condition {
public:
    Condition() = default;

    static Condition Eq(Name column, std::string value) { return Compare(column, "=", std::move(value)); }
    static Condition Ne(Name column, std::string value) { return Compare(column, "<>", std::move(value)); }
    static Condition Lt(Name column, std::string value) { return Compare(column, "<", std::move(value)); }
    static Condition Le(Name column, std::string value) { return Compare(column, "<=", std::move(value)); }
    static Condition Gt(Name column, std::string value) { return Compare(column, ">", std::move(value)); }
    static Condition Ge(Name column, std::string value) { return Compare(column, ">=", std::move(value)); }
    // column LIKE pattern; the caller's '%' and '_' are wildcards.
    static Condition Like(Name column, std::string pattern) {
        return Compare(column, "like", std::move(pattern));
    }
    // column contains text as it is: '%', '_' and '\' in the text match themselves.
    static Condition Contains(Name column, std::string_view text);

    // Both (or either) hold; an empty side leaves the other as it is.
    Condition And(Condition other) const { return Join(*this, " and ", std::move(other)); }
    Condition Or(Condition other) const { return Join(*this, " or ", std::move(other)); }

    bool empty() const { return text_.empty(); }
    // False when a name in it is not a plain identifier.
    bool valid() const { return valid_; }
    const std::string& text() const { return text_; }
    const std::vector<std::string>& values() const { return values_; }

private:
    static Condition Compare(Name column, std::string_view op, std::string value);
    static Condition Join(const Condition& a, std::string_view op, Condition b);

    std::string text_;
    std::vector<std::string> values_;
    bool valid_ = true;
};

}  // namespace clientdb::sql
