#pragma once

#include <cstdint>

#include "platform/ui/types.h"

namespace platform::ui {

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    ColorRef color = 0;
    Pen() = default;
    Pen(int s, int w, ColorRef c) : style(s), width(w), color(c) {}
};

struct Brush {
    bool null = false;  // the hollow brush: shapes are not filled
    ColorRef color = Rgb(255, 255, 255);
    Brush() = default;
    explicit Brush(ColorRef c) : color(c) {}
    static Brush Hollow() {
        Brush b;
        b.null = true;
        return b;
    }
};

// A font made from the record (CreateFontIndirect); kept as the record.
struct Font {
    LogFont lf;
    Font() = default;
    explicit Font(const LogFont& l) : lf(l) {}
};

// The default font of the system's dialogs and controls ("宋体" 12).
PLATFORM_API LogFont DefaultLogFont();
// The installed face that the layer uses for a face name of the system.
PLATFORM_API std::string ResolvedFaceName(const std::string& face);

// A window region: a rectangle, a rounded rectangle (corner ellipse w x h) or an
// ellipse, in the window's own coordinates.
struct Region {
    enum class Shape { None, Rect, RoundRect, Ellipse } shape = Shape::None;
    Rect rect;
    int ellipseWidth = 0;
    int ellipseHeight = 0;
    static Region FromRect(const Rect& r) { return Region{Shape::Rect, r, 0, 0}; }
    static Region RoundRect(int l, int t, int r, int b, int w, int h) {
        return Region{Shape::RoundRect, {l, t, r, b}, w, h};
    }
    static Region Ellipse(const Rect& r) { return Region{Shape::Ellipse, r, 0, 0}; }
};

// System colours (the system's index numbers) and metrics.
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
PLATFORM_API ColorRef GetSysColor(int index);
inline Brush GetSysColorBrush(int index) {
    return Brush(GetSysColor(index));
}

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
PLATFORM_API int GetSystemMetrics(int index);

}  // namespace platform::ui
