#pragma once

#include <filesystem>

namespace linkkeeper {

// Appends "<yyyy-mm-dd hh:mm:ss> <message> <detail>\n" to
// <program directory>/log/linkkeeperlog<yyyymmdd>.log. The folder is not
// made; every failure is ignored.
void WriteLinkLog(const char* message, const char* detail = nullptr);

// The folder that holds the log folder (tests); empty: the program's folder.
void SetLogBaseDirectory(const std::filesystem::path& dir);

}  // namespace linkkeeper
