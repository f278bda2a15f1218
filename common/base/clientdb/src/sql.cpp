#include "clientdb/sql.h"

namespace clientdb::sql {
namespace {

bool IsIdentifier(std::string_view s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool Name::valid() const {
    return IsIdentifier(text_);
}

Condition Condition::Compare(Name column, std::string_view op, std::string value) {
    Condition c;
    c.valid_ = column.valid();
    c.text_.append(column.text()).append(" ").append(op).append(" ?");
    c.values_.push_back(std::move(value));
    return c;
}

Condition Condition::Contains(Name column, std::string_view text) {
    std::string pattern = "%";
    for (char ch : text) {
        if (ch == '%' || ch == '_' || ch == '\\') pattern += '\\';
        pattern += ch;
    }
    pattern += '%';
    Condition c = Compare(column, "like", std::move(pattern));
    c.text_ += " escape '\\'";
    return c;
}

Condition Condition::Join(const Condition& a, std::string_view op, Condition b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    Condition c;
    c.valid_ = a.valid_ && b.valid_;
    c.text_.append("(").append(a.text_).append(")").append(op).append("(").append(b.text_).append(")");
    c.values_ = a.values_;
    c.values_.insert(c.values_.end(), std::make_move_iterator(b.values_.begin()),
                     std::make_move_iterator(b.values_.end()));
    return c;
}

}  // namespace clientdb::sql
