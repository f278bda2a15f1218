#pragma once

#include <string>
#include <utility>
#include <vector>

// Writes a .zip archive of (name, content) items; a name ending in '/' is a folder.
void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& items);
