#include <cstring>

#include "mainwnd/url_listener.h"

std::optional<std::string> WebLinkTextOf(const std::vector<std::uint8_t>& data) {
    if (data.size() > kUrlDatagramMax) return std::nullopt;
    std::string text(data.begin(), data.end());
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::optional<std::string> WebOrderNumberOf(const std::string& text) {
    const auto colon = text.find(':');
    std::string number = colon == std::string::npos ? text : text.substr(colon + 1);
    if (number.empty() || number.size() > kWebOrderNoMax) return std::nullopt;
    for (char c : number)
        if (c < '0' || c > '9') return std::nullopt;
    return number;
}
