#pragma once

#include <memory>
#include <string>

#include "platform/ui/gdi.h"
#include "platform/ui/image.h"
#include "platform/ui/types.h"

namespace platform::ui {

class Window;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DrawText formats.
constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_EXPANDTABS = 0x0040;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_CALCRECT = 0x0400;
constexpr unsigned DT_NOPREFIX = 0x0800;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;

// Raster operations of the blits.
constexpr unsigned SRCCOPY = 0x00CC0020;
constexpr unsigned SRCPAINT = 0x00EE0086;
constexpr unsigned SRCAND = 0x008800C6;
constexpr unsigned SRCINVERT = 0x00660046;

// DrawEdge.
constexpr unsigned EDGE_SUNKEN = 0x000A;
constexpr unsigned EDGE_RAISED = 0x0005;
constexpr unsigned EDGE_ETCHED = 0x0006;
constexpr unsigned BF_RECT = 0x000F;
constexpr unsigned BF_FLAT = 0x4000;

// A drawing surface in the system's terms: the selected pen, brush and font,
// text and background colours, the background mode and a current position.
// Shapes are outlined with the pen and filled with the brush; rectangles
// exclude their right and bottom edges.
class PLATFORM_API Dc {
public:
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;
    virtual ~Dc();

    bool IsValid() const;

    Pen SelectObject(const Pen& pen);
    Brush SelectObject(const Brush& brush);
    Font SelectObject(const Font& font);
    const Pen& GetCurrentPen() const;
    const Brush& GetCurrentBrush() const;
    const Font& GetCurrentFont() const;

    ColorRef SetTextColor(ColorRef c);
    ColorRef GetTextColor() const;
    ColorRef SetBkColor(ColorRef c);
    int SetBkMode(int mode);
    int GetBkMode() const;

    Point MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int l, int t, int r, int b);
    void Rectangle(const Rect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void RoundRect(int l, int t, int r, int b, int ellipseW, int ellipseH);
    void RoundRect(const Rect& r, Point ellipse) {
        RoundRect(r.left, r.top, r.right, r.bottom, ellipse.x, ellipse.y);
    }
    void Ellipse(int l, int t, int r, int b);
    void FillRect(const Rect& r, const Brush& brush);
    void FillSolidRect(const Rect& r, ColorRef color) { FillRect(r, Brush(color)); }
    void Draw3dRect(const Rect& r, ColorRef topLeft, ColorRef bottomRight);
    void DrawEdge(const Rect& r, unsigned edge, unsigned flags);
    void SetPixel(int x, int y, ColorRef c);
    ColorRef GetPixel(int x, int y) const;

    // Text is GBK. DrawText returns the height of the text drawn; with
    // DT_CALCRECT it only sets r's right and bottom to the text's extent.
    int DrawText(const std::string& text, Rect& r, unsigned format);
    int DrawText(const std::string& text, const Rect& r, unsigned format) {
        Rect copy = r;
        return DrawText(text, copy, format);
    }
    void TextOut(int x, int y, const std::string& text);
    Size GetTextExtent(const std::string& text) const;

    // Blits from another surface (a MemoryDc or a window's Dc).
    void BitBlt(int x, int y, int w, int h, const Dc& src, int sx, int sy, unsigned rop = SRCCOPY);
    void StretchBlt(int x, int y, int w, int h, const Dc& src, int sx, int sy, int sw, int sh,
                    unsigned rop = SRCCOPY);
    // Pictures, alpha blended: at their own size, stretched into a rectangle,
    // or a part of them stretched into a rectangle.
    void DrawImage(const Image& image, int x, int y);
    void DrawImage(const Image& image, const Rect& dest);
    void DrawImage(const Image& image, const Rect& dest, const Rect& source);

    // The rectangle that drawing is limited to (in surface coordinates).
    void IntersectClipRect(const Rect& r);

    struct Impl;
    Impl* impl() const { return impl_.get(); }

protected:
    explicit Dc(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The surface of a window during its WM_PAINT (and WM_ERASEBKGND) handling.
class PLATFORM_API PaintDc : public Dc {
public:
    explicit PaintDc(Window* wnd);
    ~PaintDc() override;
};

// A window's surface outside painting: what is drawn stays on top of the
// window until that area is invalidated, as on the system.
class PLATFORM_API ClientDc : public Dc {
public:
    explicit ClientDc(Window* wnd);
    ~ClientDc() override;
};

// An off-screen surface over a picture (a compatible DC with a bitmap selected).
class PLATFORM_API MemoryDc : public Dc {
public:
    MemoryDc(int width, int height, bool withAlpha = false);
    explicit MemoryDc(Image& target);  // draws into `target`
    ~MemoryDc() override;
    // The picture drawn so far (ends the drawing in progress).
    Image GetImage() const;
    // The surface's pixels, 32 bits each (0xAARRGGBB, the fourth byte alpha only
    // on a surface with alpha), row by row `*bytesPerLine` apart; ends the
    // drawing in progress. Null for an empty surface.
    std::uint32_t* Bits32(std::size_t* bytesPerLine);
};

}  // namespace platform::ui
