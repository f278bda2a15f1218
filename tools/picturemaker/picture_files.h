#pragma once

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "picture_table.h"

namespace pictures {

// Writes the picture of a row in the format its name asks for: .bmp a
// 24-bit BMP, .gif an animated GIF, .ico an icon, .cur a cursor with its hot
// spot at (0, 0), anything else PNG. False when it could not be written.
bool WritePicture(const Entry& e, const std::filesystem::path& programDir);

// Writes image/<module>.tsv for every module the rows name ids for, and
// returns their paths.
std::vector<std::filesystem::path> WriteResourceTables(const std::vector<Entry>& entries,
                                                       const std::filesystem::path& programDir);

}  // namespace pictures
