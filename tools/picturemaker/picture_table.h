#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The table of the suite's pictures (pictures.tsv): one row per file the
// programs load, with what the maker needs to draw it.
namespace pictures {

struct ResourceId {
    std::string module;  // the table image/<module>.tsv that names the file
    std::string kind;    // bitmap, cursor, icon ... as the layer's tables spell them
    int id = 0;
};

struct Entry {
    std::string file;   // relative to the program directory, '/' separators
    std::string kind;   // button, background, logo, icon, cursor, animation, picture, form
    std::string state;  // normal, hover, down, disabled; "-" for other kinds
    int width = 0, height = 0;
    std::string family;   // colour family
    std::string caption;  // UTF-8; empty when the window draws the words itself
    std::vector<ResourceId> resources;
};

// The rows, or an error text naming the bad line.
struct Table {
    std::vector<Entry> entries;
    std::string error;
};
Table ReadTable(const std::filesystem::path& file);

}  // namespace pictures
