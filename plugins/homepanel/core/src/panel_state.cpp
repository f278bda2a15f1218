#include "homepanel/panel_state.h"

#include <cstring>

std::optional<std::size_t> PanelKindIndex(const char* kind) {
    if (!kind) return std::nullopt;
    for (std::size_t i = 0; i < kPanelKinds.size(); ++i)
        if (std::strcmp(kind, kPanelKinds[i]) == 0) return i;
    return std::nullopt;
}

void PanelParams::Set(const char* name, const char* value) {
    if (!name) return;
    const std::string text = value ? value : "";
    if (std::strcmp(name, "POWER") == 0)
        rights = text;
    else if (std::strcmp(name, "REBIND") == 0)
        rebuild = text == "TRUE";
}

bool PanelParams::SetButtons(const char* kind, const std::vector<PanelButton>* buttons) {
    const auto index = PanelKindIndex(kind);
    if (!index || !buttons) return false;
    lists[*index] = *buttons;
    return true;
}

const std::vector<PanelButton>& PanelParams::Buttons(const char* kind) const {
    static const std::vector<PanelButton> none;
    const auto index = PanelKindIndex(kind);
    return index ? lists[*index] : none;
}

std::optional<PanelVisibility> VisibilityFor(int type) {
    switch (type) {
        case 1: return PanelVisibility{false, true};
        case 2: return PanelVisibility{true, false};
        case 3: return PanelVisibility{false, false};
        default: return std::nullopt;
    }
}
