#pragma once

#include <filesystem>

// The program's pictures are the product's artwork, not shipped here: plain
// stand-ins of the right sizes are drawn instead, for trying it out, the tests
// and the screens.
namespace snapreader {

// Writes <programDir>/image/snapreader/<id>.png for the icon 128, the bar's
// and menu's pictures 129-135, the instruction pictures 136 and 141 and the
// button faces 137-140, and the table image/snapreader.tsv naming them.
bool WriteStandInPictures(const std::filesystem::path& programDir);

// The table's path below a program directory, which the program loads.
std::filesystem::path StandInTable(const std::filesystem::path& programDir);

}  // namespace snapreader
