#include "mainwnd/permissions.h"

#include <cctype>

namespace {

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || (c & 0x80);
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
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

std::vector<TipMapEntry> ParseTipMap(const std::string& triples) {
    std::vector<TipMapEntry> map;
    std::string text = Trim(triples);
    TipMapEntry entry;
    for (auto bars = text.find("||"); bars != std::string::npos; bars = text.find("||")) {
        const std::string element = text.substr(0, bars);
        const auto first = element.find("&&");
        const auto second = first == std::string::npos ? std::string::npos : element.find("&&", first + 2);
        if (first != std::string::npos) entry.id = element.substr(0, first);
        if (second != std::string::npos) {
            entry.fatherid = element.substr(first + 2, second - first - 2);
            entry.cyid = element.substr(second + 2);
        } else {
            entry.cyid = element.empty() ? std::string() : element.substr(1);
        }
        map.push_back(entry);
        text.erase(0, bars + 2);
    }
    return map;
}

std::string LookupTipPermissions(const std::vector<TipMapEntry>& map, const std::string& id) {
    for (const auto& e : map)
        if (e.id == id) return e.cyid;
    return {};
}
