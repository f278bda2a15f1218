#pragma once

#include <fstream>
#include <string>

namespace base_detail {

// Reads one line without its line end, as the system's text readers do with a
// 1024-byte line buffer: longer lines are cut at 1023 characters. False at the end.
inline bool readLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1023) line.resize(1023);
    return true;
}

// The same, but a line longer than 1023 characters ends the reading (false).
inline bool readWholeLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line.size() <= 1023;
}

inline void copyCut(char* buffer, std::size_t capacity, const std::string& value) {
    if (!buffer || capacity == 0) return;
    const std::size_t n = value.size() < capacity - 1 ? value.size() : capacity - 1;
    value.copy(buffer, n);
    buffer[n] = '\0';
}

}  // namespace base_detail
