#include "base/fen_text.h"

std::string AmountToFen12(const std::string& yuan) {
    const std::size_t point = yuan.find('.');
    std::string cents = point == std::string::npos ? std::string() : yuan.substr(point + 1, 2);
    cents.resize(2, '0');
    std::string all;
    for (char c : yuan.substr(0, point) + cents)
        if (c >= '0' && c <= '9') all += c;
    if (all.size() >= 12) return all.substr(all.size() - 12);
    return std::string(12 - all.size(), '0') + all;
}
