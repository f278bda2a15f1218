#include "base/permission_text.h"

#include <cctype>

namespace {

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || (c & 0x80);
}

}  // namespace

void PermissionText::Assign(const std::string& auth) {
    text_ = auth;
    closed_.clear();
    std::size_t pos = 0;
    while (pos < auth.size()) {
        const auto bar = auth.find('|', pos);
        if (bar == std::string::npos) break;  // an entry without its "|" tells nothing
        const std::string entry = auth.substr(pos, bar - pos);
        pos = bar + 1;
        std::size_t n = 0;
        while (n < entry.size() && IsNameChar(entry[n])) ++n;
        if (n == 0 || n >= entry.size()) continue;  // no name or no separator
        closed_.emplace(entry.substr(0, n), entry.substr(n + 1));
    }
}

bool PermissionText::IsPermitted(const std::string& name) const {
    auto it = closed_.find(name);
    return it == closed_.end() || it->second == "true";
}

bool PermissionText::IsAnyPermitted(const std::string& names) const {
    std::size_t pos = 0;
    while (true) {
        const auto comma = names.find(',', pos);
        if (IsPermitted(names.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos)))
            return true;
        if (comma == std::string::npos) return false;
        pos = comma + 1;
    }
}
