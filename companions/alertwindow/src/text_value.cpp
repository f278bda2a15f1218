/*
 * Two separate helpers: one cuts a value out of loosely formatted text by its key, the other
 * paints a band that grows lighter downwards.
 */
#include "alertwindow/text_value.h"

#include <algorithm>

#include "platform/ui/dc.h"

std::string ExtractTextValue(const std::string& text, const std::string& key, const std::string& separator,
                             const std::string& terminator) {
    std::string used = key;
    // A key after a space is preferred, so that ID is not found inside MerchID: with separator :
    // and terminator , the text {MerchID: 5, ID: 7} gives 7 with its leading space.
    if (text.find(" " + key) != std::string::npos) used = " " + key;
    const auto at = text.find(used);
    if (at == std::string::npos) return {};
    // The separator is skipped by length and not compared.
    const std::size_t start = at + used.size() + separator.size();
    if (start > text.size()) return {};
    const auto term = terminator.empty() ? std::string::npos : text.find(terminator, start);
    const auto brace = text.find('}', start);
    // npos is the largest value, so min picks whichever end mark exists; with neither, the result
    // is empty.
    const auto end = std::min(term, brace);
    if (end == std::string::npos) return {};
    std::string value = text.substr(start, end - start);
    // Trimmed only for the comparison with null; the returned value keeps its spaces.
    const auto first = value.find_first_not_of(' ');
    const auto last = value.find_last_not_of(' ');
    if (first != std::string::npos && value.substr(first, last - first + 1) == "null") return {};
    return value;
}

int PaintGradientBand(platform::ui::Dc& dc, int left, int top, int right, int /*bottom*/, int red, int green,
                      int blue, int height) {
    platform::ui::Rect r{left + 1, top, right - 1, top + height};
    int fills = 0;
    for (int i = 0; i < height; ++i) {
        // Each fill has the full height but starts one row lower, so one row of each earlier
        // colour stays visible. The first starts at top + 1.
        ++r.top;
        ++r.bottom;
        dc.FillSolidRect(r, platform::ui::Rgb(red, green, blue));
        ++fills;
        red = std::min(red + 1, 255);
        green = std::min(green + 1, 255);
        blue = std::min(blue + 1, 255);
        // Stops once white is reached: from 253, 253, 253 and height 10 it makes 2 fills, 253 and
        // 254.
        if (red == 255 && green == 255 && blue == 255) break;
    }
    return fills;
}
