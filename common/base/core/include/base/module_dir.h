#pragma once

#include <string>

// Directory of the running program, without a trailing separator.
std::string GetModuleDir();

// Points GetModuleDir at another folder (tests, tools that act on an installed
// program directory); an empty text restores the running program's folder.
void SetModuleDirOverride(const std::string& dir);

// Program directory + "/image/" + name; ".png" is added to a name without a dot;
// empty for an empty or blank name.
std::string GetImagePath(const std::string& name);

// Creates <program directory>/log; false when it already existed (or cannot be made).
bool EnsureLogDirectory();
