#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/plugin_abi.h"
#include "mainwnd/permissions.h"

// The home panel's seven button vectors, by kind and group id, in the order
// the home panel receives them.
struct ButtonGroup {
    const char* kind;
    const char* father;
};
inline constexpr std::array<ButtonGroup, 7> kButtonGroups{{
    {"cash", "1"},
    {"cashbk", "8"},
    {"fund", "14"},
    {"vip", "23"},
    {"union", "30"},
    {"netshop", "37"},
    {"fastloan", "53"},
}};
// The order of SetBtnVector calls.
inline constexpr std::array<const char*, 7> kButtonVectorOrder{
    {"cash", "cashbk", "netshop", "fund", "union", "vip", "fastloan"}};

struct ButtonVectors {
    std::array<std::vector<PanelButton>, 7> vectors;  // in kButtonGroups order
    std::vector<PanelButton>& byKind(const std::string& kind);
    const std::vector<PanelButton>& byKind(const std::string& kind) const;
};

// Sorts entries by their number text, ascending byte order ("10" before "9").
void SortByNumber(std::vector<MenuEntry>& entries);

// Fills the vectors from the entry list: the permitted flag of each entry is
// written into the list itself and into its copy. Entries of other groups go
// into no vector.
void BuildButtonVectors(std::vector<MenuEntry>& entries, const std::vector<TipMapEntry>& tips,
                        const PermissionText& auth, ButtonVectors& out);
// Sets each group's flag from its vector and drops refused groups.
void UpdateGroupFlags(std::vector<MenuEntry>& groups, const ButtonVectors& vectors);
