#include "mainwnd/allfun_catalogue.h"

namespace allfun {

const Group* FindGroup(std::string_view code) {
    for (const auto& g : kGroups)
        if (code == g.code) return &g;
    return nullptr;
}

const Function* FindFunction(int code, const Group* group) {
    for (const auto& g : kGroups) {
        if (group && group != &g) continue;
        for (int i = g.first; i < g.first + g.count; ++i)
            if (kFunctions[std::size_t(i)].code == code) return &kFunctions[std::size_t(i)];
    }
    return nullptr;
}

const MenuSpec* FindMenu(int id) {
    for (const auto& m : kMenus)
        if (m.id == id) return &m;
    return nullptr;
}

const MenuItemSpec* FindMenuCommand(unsigned command) {
    for (const auto& m : kMenus)
        for (const auto& item : m.items)
            if (item.command == command) return &item;
    return nullptr;
}

bool IsApplyCode(int code) {
    for (int c : kApplyCodes)
        if (c == code) return true;
    return false;
}

}  // namespace allfun
