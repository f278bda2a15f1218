#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/plugin_abi.h"

// What the host hands the home panel library through its exports, without
// windows: the rights text, the rebuild flag and the seven button lists.

// The button kinds, in the order the host hands them over.
inline constexpr std::array<const char*, 7> kPanelKinds{
    {"cash", "cashbk", "netshop", "fund", "union", "vip", "fastloan"}};
// The navigation groups by code, in the order the panel builds them.
struct PanelGroup {
    int code;
    const char* kind;
};
inline constexpr std::array<PanelGroup, 7> kPanelGroups{
    {{1, "cash"}, {8, "cashbk"}, {14, "fund"}, {23, "vip"}, {30, "union"}, {37, "netshop"}, {53, "fastloan"}}};

// The list index of a kind (compared exactly, case-sensitively), if it is one.
std::optional<std::size_t> PanelKindIndex(const char* kind);

struct PanelParams {
    std::string rights;    // the last "POWER"
    bool rebuild = false;  // the last "REBIND" was exactly "TRUE"
    std::array<std::vector<PanelButton>, 7> lists;  // by kPanelKinds

    // "POWER" and "REBIND"; other names change nothing.
    void Set(const char* name, const char* value);
    // Copies the host's list into the kind's list; false (nothing changed) for
    // another kind or no list.
    bool SetButtons(const char* kind, const std::vector<PanelButton>* buttons);
    const std::vector<PanelButton>& Buttons(const char* kind) const;
};

// Which panels ShowOrHide shows: 1 the home panel, 2 the navigation panel,
// 3 neither; other types change nothing.
struct PanelVisibility {
    bool navigation;
    bool home;
};
std::optional<PanelVisibility> VisibilityFor(int type);
