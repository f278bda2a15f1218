#include "remitdesk/utilities.h"

#include <algorithm>
#include <cctype>

#include "base/server_request.h"

namespace remit {

void AddRequestItem(CServerRequest& request, const std::string& name) {
    request.CloseItemRecord(name);
}

std::string ExtractReplyValue(const std::string& text, const std::string& key, const std::string& separator,
                              const std::string& terminator) {
    const std::string blankKey = " " + key;
    const std::string& k = text.find(blankKey) != std::string::npos ? blankKey : key;
    const auto at = text.find(k + separator);
    if (at == std::string::npos) return {};
    const std::size_t start = at + k.size() + separator.size();
    const auto close = text.find('}', start);
    if (close == std::string::npos) return {};
    std::size_t end = close;
    if (!terminator.empty()) end = std::min(end, text.find(terminator, start));
    std::string value = text.substr(start, end - start);
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower == "null" ? std::string() : value;
}

bool HasPhoneLength(const std::string& text) {
    return text.size() == 11;
}

std::vector<platform::ui::ColorRef> GradientRows(int red, int green, int blue, int height) {
    std::vector<platform::ui::ColorRef> rows;
    for (int i = 0; i < height; ++i) {
        if (red >= 255 && green >= 255 && blue >= 255) break;
        rows.push_back(platform::ui::Rgb(red, green, blue));
        red = std::min(255, red + 1);
        green = std::min(255, green + 1);
        blue = std::min(255, blue + 1);
    }
    return rows;
}

}  // namespace remit
