/*
 * Reads the tab-separated picture table into entries, one line at a time. Each row is split into
 * cells, and its size and resource list are parsed before the entry is kept. Reading stops at the
 * first bad row, with the error set and the earlier entries still in the table, so callers must
 * test the error first.
 */
#include "picture_table.h"

#include <fstream>
#include <sstream>

namespace pictures {

namespace {

std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::string cell;
    // An empty last cell is dropped: "a,,b" gives three cells but "a,b," gives two.
    std::istringstream in(line);
    while (std::getline(in, cell, sep)) out.push_back(cell);
    return out;
}

bool ParseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    try {
        w = std::stoi(text.substr(0, x));
        h = std::stoi(text.substr(x + 1));
    } catch (...) {
        return false;
    }
    return w > 0 && h > 0 && w <= 4096 && h <= 4096;
}

bool ParseResources(const std::string& text, std::vector<ResourceId>& out) {
    // A dash marks a row without ids; an empty last cell would leave the row one cell short.
    if (text == "-") return true;
    for (const std::string& one : Split(text, ',')) {
        const auto parts = Split(one, ':');
        if (parts.size() != 3) return false;
        ResourceId r{parts[0], parts[1], 0};
        try {
            r.id = std::stoi(parts[2]);
        } catch (...) {
            return false;
        }
        out.push_back(r);
    }
    return true;
}

}  // namespace

Table ReadTable(const std::filesystem::path& file) {
    Table t;
    std::ifstream in(file);
    if (!in) {
        t.error = "cannot read " + file.string();
        return t;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Comments and blank lines count too, so the number in an error matches the file.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const auto cells = Split(line, '\t');
        Entry e;
        // The cell count is tested first, which keeps the indexing after it in range.
        if (cells.size() != 7 || !ParseSize(cells[3], e.width, e.height) ||
            !ParseResources(cells[6], e.resources)) {
            t.error = file.string() + ":" + std::to_string(number) + ": bad row";
            return t;
        }
        e.file = cells[0];
        e.kind = cells[1];
        e.state = cells[2];
        e.family = cells[4];
        e.caption = cells[5] == "-" ? std::string() : cells[5];
        t.entries.push_back(std::move(e));
    }
    return t;
}

}  // namespace pictures
