#include "mainwnd/button_vectors.h"

#include <algorithm>

namespace {

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

int GroupIndex(const std::string& father) {
    for (std::size_t i = 0; i < kButtonGroups.size(); ++i)
        if (father == kButtonGroups[i].father) return int(i);
    return -1;
}

}  // namespace

std::vector<PanelButton>& ButtonVectors::byKind(const std::string& kind) {
    for (std::size_t i = 0; i < kButtonGroups.size(); ++i)
        if (kind == kButtonGroups[i].kind) return vectors[i];
    static std::vector<PanelButton> none;
    none.clear();
    return none;
}

const std::vector<PanelButton>& ButtonVectors::byKind(const std::string& kind) const {
    return const_cast<ButtonVectors*>(this)->byKind(kind);
}

void SortByNumber(std::vector<MenuEntry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const MenuEntry& a, const MenuEntry& b) { return a.number < b.number; });
}

void BuildButtonVectors(std::vector<MenuEntry>& entries, const std::vector<TipMapEntry>& tips,
                        const PermissionText& auth, ButtonVectors& out) {
    for (auto& entry : entries) {
        const int g = GroupIndex(entry.father);
        if (g < 0) continue;
        const std::string names = Trim(LookupTipPermissions(tips, entry.id));
        entry.permitted = names.empty() || auth.IsAnyPermitted(names) ? 1 : 0;
        out.vectors[std::size_t(g)].push_back(entry);
    }
}

void UpdateGroupFlags(std::vector<MenuEntry>& groups, const ButtonVectors& vectors) {
    for (auto& group : groups) {
        const int g = GroupIndex(group.id);
        if (g < 0) continue;
        const auto& v = vectors.vectors[std::size_t(g)];
        group.permitted = std::any_of(v.begin(), v.end(), [](const PanelButton& b) { return b.permitted != 0; });
    }
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const MenuEntry& e) { return e.permitted == 0; }),
                 groups.end());
}
