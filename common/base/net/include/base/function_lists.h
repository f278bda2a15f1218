#pragma once

#include <json/value.h>

#include <string>
#include <vector>

// MenuEntry: one function entry of the operator's function tree (request 7026),
// in the plug-in boundary header, since the home panel's buttons copy it.
#include "base/plugin_abi.h"

// The process's two lists: top-level entries (the home page first) and the rest.
// Written by the sign-in or binding before the start window closes; read afterwards
// on the main thread only.
extern std::vector<MenuEntry> g_vecTopMenu;
extern std::vector<MenuEntry> g_vecSubMenu;

// Appends the home-page entry to g_vecTopMenu, then each element of a 7026
// answer's "position" array in order: father "0" (after trimming) to the top
// list, any other to the sub list. A member that is not a text reads as empty.
void AppendFunctionTree(const Json::Value& position);

// Empties both lists (a re-bind, whose earlier sign-in filled them).
void ClearFunctionLists();
