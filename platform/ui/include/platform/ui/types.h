#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/export.h"

// The value types of the window layer: handles, message arguments, geometry,
// colours and font records. They hold no toolkit types, so the system's code
// that includes them stays free of the toolkit.
namespace platform::ui {

// A window handle. The high 32 bits hold the owning process id and the low 32
// bits a serial number within it, so a handle read by another process (from a
// message, a file or shared memory) still names the same window. 0 is none.
using Hwnd = std::uint64_t;
using WParam = std::uint64_t;
using LParam = std::int64_t;
using LResult = std::int64_t;

// 0x00BBGGRR, as the system's colour values are stored and compared.
using ColorRef = std::uint32_t;
constexpr ColorRef Rgb(unsigned r, unsigned g, unsigned b) {
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}
constexpr unsigned GetRValue(ColorRef c) {
    return c & 0xFF;
}
constexpr unsigned GetGValue(ColorRef c) {
    return (c >> 8) & 0xFF;
}
constexpr unsigned GetBValue(ColorRef c) {
    return (c >> 16) & 0xFF;
}

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const Point& a, const Point& b) { return !(a == b); }
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size& a, const Size& b) { return a.cx == b.cx && a.cy == b.cy; }
    friend bool operator!=(const Size& a, const Size& b) { return !(a == b); }
};

// Right and bottom are exclusive, as in the system's rectangles.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void Offset(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void Inflate(int dx, int dy) {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    friend bool operator==(const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }
};

// Mouse positions travel in lParam as two signed 16-bit halves.
constexpr LParam MakeLParam(int lo, int hi) {
    return LParam(std::uint32_t(std::uint16_t(lo)) | (std::uint32_t(std::uint16_t(hi)) << 16));
}
constexpr WParam MakeWParam(unsigned lo, unsigned hi) {
    return WParam((lo & 0xFFFF) | ((hi & 0xFFFF) << 16));
}
constexpr int LoWord(std::uint64_t v) {
    return int(v & 0xFFFF);
}
constexpr int HiWord(std::uint64_t v) {
    return int((v >> 16) & 0xFFFF);
}
constexpr Point PointFromLParam(LParam l) {
    return Point{std::int16_t(l & 0xFFFF), std::int16_t((l >> 16) & 0xFFFF)};
}

// The font record the controls keep (field order and meaning of the system's
// record). Texts of faceName are GBK; heights are in pixels: negative gives the
// character height, positive the cell height.
struct LogFont {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};

    // Copies at most 31 bytes and always terminates.
    void SetFaceName(const std::string& face) {
        std::memset(lfFaceName, 0, sizeof lfFaceName);
        std::memcpy(lfFaceName, face.data(), face.size() < 31 ? face.size() : 31);
    }
};

constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr int FW_EXTRABOLD = 800;

}  // namespace platform::ui
