/*
 * Paints an edit field and a drop-down button in a flat style and supplies the drawing helpers
 * they rest on. The pen and brush selectors and the buffer surface do their last step in the
 * destructor, so the end of their scope matters: the former put back the earlier object, the
 * latter copies its picture to the target. Colours are shaded by converting RGB to hue, lightness
 * and saturation, moving the last two by a percentage and converting back.
 */
#include "widgets/flat_controls.h"

#include <algorithm>
#include <cmath>

namespace ui = platform::ui;

// ---- flat edit -------------------------------------------------------------------

constexpr std::uint32_t WS_VSCROLL = 0x00200000;
constexpr std::uint32_t WS_HSCROLL = 0x00100000;

bool CEditFlat::Create(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, int id) {
    if (!Window::Create("", style, rect, parent, id)) return false;
    // Runs after the window exists, since it reads the window's style; a failed creation leaves
    // the measurements and the font unset.
    PreSubclassWindow();
    return true;
}

void CEditFlat::PreSubclassWindow() {
    const std::uint32_t style = GetStyle();
    // The system sizes are narrowed to one byte each. FrameRect later adds them to the client
    // area, so a scroll bar counts only if its style bit was set at this moment.
    if (style & WS_VSCROLL) scrollRight_ = std::uint8_t(ui::GetSystemMetrics(ui::SM_CXVSCROLL));
    if (style & WS_HSCROLL) scrollBottom_ = std::uint8_t(ui::GetSystemMetrics(ui::SM_CYHSCROLL));
    edgeY_ = std::uint8_t(ui::GetSystemMetrics(ui::SM_CYEDGE));
    edgeX_ = std::uint8_t(ui::GetSystemMetrics(ui::SM_CXEDGE));
    SetFlatFont(13, false, "宋体");
}

void CEditFlat::SetFlatFont(int height, bool bold, const std::string& face) {
    ui::LogFont lf;
    lf.lfHeight = height;
    lf.lfWeight = bold ? 188 : ui::FW_DONTCARE;
    lf.SetFaceName(face);
    // Replacing the pointer destroys the previous font, so its address must not be kept across
    // calls.
    font_ = std::make_unique<ui::Font>(lf);
    Invalidate(true);
}

// Grows the client area over the edges and scroll bars, then steps one pixel inwards. With a
// client of 100 by 20, edges of 2 and a vertical bar of 17, the result is left -1, top -1, right
// 118, bottom 21, in client coordinates.
ui::Rect CEditFlat::FrameRect() const {
    ui::Rect rc = GetClientRect();
    rc.top -= edgeY_;
    rc.bottom += scrollBottom_ + edgeY_;
    rc.right += scrollRight_ + edgeX_;
    rc.left -= scrollLeft_ + edgeX_;
    rc.Inflate(-1, -1);
    return rc;
}

void CEditFlat::DrawFrame() {
    ui::ClientDc dc(this);
    dc.Draw3dRect(FrameRect(), frameTopLeft_, frameBottomRight_);
}

void CEditFlat::OnPaint() {
    // The control's own painting comes first, as it would otherwise cover the frame.
    Default();
    DrawFrame();
}

void CEditFlat::OnSetFocus(ui::Hwnd) {
    Default();
    hasFocus_ = 1;
    hover_ = 1;
    Invalidate(true);
}

void CEditFlat::OnKillFocus(ui::Hwnd) {
    Default();
    hasFocus_ = 0;
    hover_ = 0;
    Invalidate(true);
}

void CEditFlat::OnMouseMove(unsigned, ui::Point pt) {
    Default();
    // While the field has the focus, hover_ stays 1 as OnSetFocus left it and the mouse has no
    // say.
    if (hasFocus_) return;
    if (ui::GetCapture() == GetSafeHwnd()) {
        // The capture taken on the first move inside is what delivers moves from outside the
        // window; without it, leaving would go unnoticed. The first such move clears hover_ and
        // gives the capture back.
        if (GetClientRect().Contains(pt)) return;
        hover_ = 0;
        DrawFrame();
        ui::ReleaseCapture();
    } else {
        hover_ = 1;
        SetCapture();
        DrawFrame();
    }
}

// ---- drop-down button --------------------------------------------------------------

void CDrawButton::Draw(ui::Dc& dc, std::uint16_t flags) const {
    // Passing 0 means the stored flags_; any other value stands in for them during this call.
    const std::uint16_t f = flags ? flags : flags_;
    if (!(f & kFlat)) return;
    CDCPen pen(dc, ui::GetSysColor(ui::COLOR_BTNFACE));
    CDCBrush brush(dc, ui::GetSysColor(ui::COLOR_BTNFACE));
    const ui::ColorRef highlight = ui::GetSysColor(ui::COLOR_HIGHLIGHT);
    const ui::ColorRef hotFill = TransformHls(highlight, 70, -57);
    const ui::ColorRef pressedFill = TransformHls(highlight, 50, -50);
    const bool disabled = f & kDisabled;
    const bool hot = f & kHot;
    const bool pressed = f & kPressed;
    // Without hot, or when disabled, the rectangle is filled with the button face colour selected
    // above; with kNoOutline nothing is painted at all, neither outline nor fill.
    if (disabled || !hot) {
        if (!(f & kNoOutline)) {
            pen.SetColor(ui::GetSysColor(flags_ & kShadowOutline ? ui::COLOR_BTNSHADOW : ui::COLOR_WINDOW));
            dc.Rectangle(rect_);
        }
    } else {
        pen.SetColor(highlight);
        brush.SetColor(pressed ? pressedFill : hotFill);
        dc.Rectangle(rect_);
    }
    ui::ColorRef arrow = ui::GetSysColor(ui::COLOR_BTNTEXT);
    // Reads back a pixel just inside the outline to see whether the hot fill is there, so this has
    // to follow the rectangle. The pressed and disabled cases below override the result.
    if (!disabled && dc.GetPixel(rect_.left + 1, rect_.top + 1) == hotFill) arrow = ui::Rgb(0, 0, 0);
    if (pressed) arrow = ui::Rgb(240, 240, 240);
    else if (disabled) arrow = ui::GetSysColor(ui::COLOR_GRAYTEXT);
    // The low byte is compared as one value, not bit by bit: any other bit set in it suppresses
    // the arrow.
    if ((f & 0xFF) == kArrowDown) {
        pen.SetColor(arrow);
        DrawArrow(dc, (rect_.left + rect_.right) / 2, (rect_.top + rect_.bottom) / 2 + 2, 4, true);
    }
}

// ---- pen and brush selectors ------------------------------------------------------

CDCPen::CDCPen(ui::Dc& dc, ui::ColorRef color) : dc_(dc), old_(dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, color))) {}
// old_ is the pen found at construction, however often SetColor ran in between. The surface must
// still be alive here.
CDCPen::~CDCPen() { dc_.SelectObject(old_); }
void CDCPen::SetColor(ui::ColorRef color) { dc_.SelectObject(ui::Pen(ui::PS_SOLID, 1, color)); }

static ui::Brush BrushOf(ui::ColorRef color) {
    // The all-ones colour selects a hollow brush, so a rectangle drawn with it keeps its interior.
    return color == 0xFFFFFFFFu ? ui::Brush::Hollow() : ui::Brush(color);
}
CDCBrush::CDCBrush(ui::Dc& dc, ui::ColorRef color) : dc_(dc), old_(dc.SelectObject(BrushOf(color))) {}
CDCBrush::~CDCBrush() { dc_.SelectObject(old_); }
void CDCBrush::SetColor(ui::ColorRef color) { dc_.SelectObject(BrushOf(color)); }

// ---- buffer surface ---------------------------------------------------------------

CBufferDC::CBufferDC(ui::Dc& target, const ui::Rect& rect)
    : MemoryDc(std::max(1, rect.right), std::max(1, rect.bottom)), target_(target), rect_(rect) {}

CBufferDC::~CBufferDC() {
    // The surface reaches from 0 to the rectangle's right and bottom, so callers draw in the
    // target's own coordinates. For {10, 5, 110, 25} it is 110 by 25, and 100 by 20 pixels are
    // copied from (10, 5) to the same place. The target must outlive this object.
    target_.BitBlt(rect_.left, rect_.top, rect_.Width(), rect_.Height(), *this, rect_.left, rect_.top, ui::SRCCOPY);
}

// ---- colour arithmetic ------------------------------------------------------------

std::uint32_t RgbToHls(ui::ColorRef rgb) {
    const double r = ui::GetRValue(rgb), g = ui::GetGValue(rgb), b = ui::GetBValue(rgb);
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 510.0;
    double h = 0, s = 0;
    // For greys, hue and saturation stay 0, which also avoids dividing by a zero difference.
    if (mx != mn) {
        s = l <= 0.5 ? (mx - mn) / (mx + mn) : (mx - mn) / (510.0 - mx - mn);
        const double rc = (mx - r) / (mx - mn), gc = (mx - g) / (mx - mn), bc = (mx - b) / (mx - mn);
        if (b == mx) h = 60 * (4 + gc - rc);
        else if (g == mx) h = 60 * (2 + rc - bc);
        else h = 60 * (6 + bc - gc);
        if (h > 360) h -= 360;
    }
    const auto byte = [](double v) { return std::uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    // Hue sits in the low byte, lightness in the middle, saturation above. Pure red gives a hue of
    // 360 degrees, stored as 255, lightness 128 and saturation 255. Converted back it becomes
    // (255, 1, 1): the bytes round, so a round trip may be off slightly.
    return byte(h * 255.0 / 360.0) | (byte(l * 255.0) << 8) | (byte(s * 255.0) << 16);
}

// One colour channel as a function of hue: rising from m1 to m2 up to 60 degrees, level to 180,
// falling to 240, then m1. HlsToRgb calls it with the hue shifted by 120 either way for red and
// blue.
static double HueValue(double m1, double m2, double h) {
    while (h < 0) h += 360;
    while (h >= 360) h -= 360;
    if (h < 60) return m1 + (m2 - m1) * h / 60;
    if (h < 180) return m2;
    if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
    return m1;
}

ui::ColorRef HlsToRgb(std::uint32_t hls) {
    const double h = (hls & 0xFF) * 360.0 / 255.0;
    const double l = ((hls >> 8) & 0xFF) / 255.0;
    const double s = ((hls >> 16) & 0xFF) / 255.0;
    const auto byte = [](double v) { return unsigned(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
    if (s == 0) return ui::Rgb(byte(l), byte(l), byte(l));
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    return ui::Rgb(byte(HueValue(m1, m2, h + 120)), byte(HueValue(m1, m2, h)), byte(HueValue(m1, m2, h - 120)));
}

ui::ColorRef TransformHls(ui::ColorRef rgb, int lightness, int saturation) {
    const std::uint32_t hls = RgbToHls(rgb);
    int l = int((hls >> 8) & 0xFF), s = int((hls >> 16) & 0xFF);
    const auto move = [](int v, int pct) {
        // A positive percentage covers that share of the way to 255, a negative one scales towards
        // 0. Lightness 100 at 70 gives 100 + 155 * 70 / 100 = 208; saturation 200 at -57 gives 200
        // * 43 / 100 = 86.
        if (pct > 0) return v + (255 - v) * pct / 100;
        if (pct < 0) return v * (pct + 100) / 100;
        return v;
    };
    l = std::clamp(move(l, lightness), 0, 255);
    s = std::clamp(move(s, saturation), 0, 255);
    return HlsToRgb((hls & 0xFF) | (std::uint32_t(l) << 8) | (std::uint32_t(s) << 16));
}

// (x, y) is the tip, and each further row is two pixels wider. With upward set the rows climb from
// the tip, so the triangle points down.
void DrawArrow(ui::Dc& dc, int x, int y, int size, bool upward) {
    for (int i = 0; i < size; ++i) {
        const int yy = upward ? y - i : y + i;
        dc.MoveTo(x - i, yy);
        dc.LineTo(x + i + 1, yy);
    }
}
