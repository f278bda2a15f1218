#pragma once

#include <cstring>
#include <string>

namespace bankgate {

// The longest prefix of a GBK text within `maxBytes` that does not split a character.
inline std::string GbkPrefix(const std::string& text, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t step = static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return text.substr(0, i);
}

// Copies a text into a fixed field, cut at a character boundary to leave its zero.
template <std::size_t N>
void PutFixed(char (&field)[N], const std::string& text) {
    const std::string cut = GbkPrefix(text, N - 1);
    std::memcpy(field, cut.data(), cut.size());
    field[cut.size()] = 0;
}

}  // namespace bankgate
