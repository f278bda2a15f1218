#pragma once

// The cells of one sheet as the sheet reader hands them to ExcelAPI.so over a
// pipe: "SHEET1", the sheet's rows and columns, then one record a cell that
// has text ('C' row col length bytes) or has no exact text ('X' row col), and
// 'E'. Numbers are 32-bit little-endian; rows and columns count from 0.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sheet {

struct Sheet {
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    // Cells left out are empty; nullopt: the cell has no exact text.
    std::unordered_map<std::uint64_t, std::optional<std::string>> cells;

    static std::uint64_t Key(std::uint32_t row, std::uint32_t col) { return (std::uint64_t(row) << 32) | col; }
};

constexpr std::string_view kMagic = "SHEET1";

inline void PutNumber(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void PutHead(std::string& out, std::uint32_t rows, std::uint32_t columns) {
    out += kMagic;
    PutNumber(out, rows);
    PutNumber(out, columns);
}

inline void PutCell(std::string& out, std::uint32_t row, std::uint32_t col, const std::optional<std::string>& text) {
    out += text ? 'C' : 'X';
    PutNumber(out, row);
    PutNumber(out, col);
    if (text) {
        PutNumber(out, static_cast<std::uint32_t>(text->size()));
        out += *text;
    }
}

inline void PutEnd(std::string& out) { out += 'E'; }

// The sheet, or nullopt when `data` is not one whole, well-formed stream (a
// reader that died part-way leaves no end mark).
inline std::optional<Sheet> Decode(std::string_view data) {
    std::size_t at = 0;
    auto number = [&](std::uint32_t& v) {
        if (data.size() - at < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(data[at + i])) << (8 * i);
        at += 4;
        return true;
    };
    if (data.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    at = kMagic.size();
    Sheet s;
    if (!number(s.rows) || !number(s.columns)) return std::nullopt;
    while (at < data.size()) {
        const char tag = data[at++];
        if (tag == 'E') {
            if (at != data.size()) return std::nullopt;
            return s;
        }
        if (tag != 'C' && tag != 'X') return std::nullopt;
        std::uint32_t row = 0, col = 0;
        if (!number(row) || !number(col) || row >= s.rows || col >= s.columns) return std::nullopt;
        std::optional<std::string> text;
        if (tag == 'C') {
            std::uint32_t length = 0;
            if (!number(length) || data.size() - at < length) return std::nullopt;
            text.emplace(data.substr(at, length));
            at += length;
        }
        s.cells[Sheet::Key(row, col)] = std::move(text);
    }
    return std::nullopt;
}

// The sheet reader's exit codes besides 0.
constexpr int kUnreadable = 3;
constexpr int kNoSheet = 4;

// Runs `reader` on `file` (a UTF-8 path) for sheet `index` within `time`:
// 0 with `out` filled; -2 when the workbook has no such sheet; -1 when it is no
// readable .xls, or the reader crashed, ran out of its limits or its time, or
// handed back no whole stream.
int ReadInChild(const std::filesystem::path& reader, const std::string& file, unsigned index,
                std::chrono::milliseconds time, std::optional<Sheet>& out);

}  // namespace sheet
