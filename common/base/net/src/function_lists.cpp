#include "base/function_lists.h"

#include "base/json_text.h"

std::vector<MenuEntry> g_vecTopMenu;
std::vector<MenuEntry> g_vecSubMenu;

namespace {

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

void AppendFunctionTree(const Json::Value& position) {
    g_vecTopMenu.push_back(MenuEntry{"0", "1", "0", "首页", "", "", 1});
    if (!position.isArray()) return;
    for (const Json::Value& e : position) {
        if (!e.isObject()) continue;
        MenuEntry m;
        m.id = trimmed(JsonMemberText(e, "id"));
        m.menu = trimmed(JsonMemberText(e, "menu"));
        m.number = trimmed(JsonMemberText(e, "number"));
        m.value = JsonMemberText(e, "value");
        m.father = trimmed(JsonMemberText(e, "father"));
        m.fatherValue = JsonMemberText(e, "fatherValue");
        (m.father == "0" ? g_vecTopMenu : g_vecSubMenu).push_back(std::move(m));
    }
}

void ClearFunctionLists() {
    g_vecTopMenu.clear();
    g_vecSubMenu.clear();
}
