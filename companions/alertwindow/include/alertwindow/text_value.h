#pragma once

#include <string>

namespace platform::ui {
class Dc;
}

// The value after `key` in a key-value text such as a notice's content with
// its quotes removed: the key preceded by a blank wins when it occurs, the
// separator's length is skipped (not searched), and the value ends at the
// earlier of `terminator` and "}"; empty when the key or both ends are
// missing, or when the value is "null".
std::string ExtractTextValue(const std::string& text, const std::string& key, const std::string& separator,
                             const std::string& terminator);

// A band lighter downwards behind a title: rows of (red, green, blue), one
// step lighter per pixel row, until all three reach 255 or `height` rows are
// filled. `bottom` is not used. Returns the number of fills.
int PaintGradientBand(platform::ui::Dc& dc, int left, int top, int right, int bottom, int red, int green, int blue,
                      int height);
