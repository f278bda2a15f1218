#include "mainwnd/permissions.h"

namespace {

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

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
