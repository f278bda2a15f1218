#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"
#include "platform/ui/types.h"

// An edit with a thin coloured frame that follows focus and hover.
class CEditFlat : public platform::ui::Edit {
public:
    CEditFlat() = default;
    // Creates the edit and sets it up as subclassing does.
    bool Create(std::uint32_t style, const platform::ui::Rect& rect, platform::ui::Window* parent, int id);
    void SetFlatFont(int height, bool bold, const std::string& face);
    bool HasFocusFlag() const { return hasFocus_ != 0; }
    bool IsHover() const { return hover_ != 0; }
    // The frame's rectangle in client coordinates.
    platform::ui::Rect FrameRect() const;

protected:
    void OnPaint() override;
    void OnSetFocus(platform::ui::Hwnd old) override;
    void OnKillFocus(platform::ui::Hwnd next) override;
    void OnMouseMove(unsigned flags, platform::ui::Point pt) override;

private:
    void PreSubclassWindow();
    void DrawFrame();
    std::unique_ptr<platform::ui::Font> font_;
    std::uint8_t edgeY_ = 0, edgeX_ = 0;
    std::uint8_t scrollBottom_ = 0, scrollLeft_ = 0, scrollRight_ = 0;
    int hasFocus_ = 0;
    platform::ui::ColorRef frameBottomRight_ = platform::ui::Rgb(15, 153, 200);
    platform::ui::ColorRef frameTopLeft_ = platform::ui::Rgb(15, 153, 200);
    int hover_ = 0;
};

// The painter of the flat combo box's drop-down button.
class CDrawButton {
public:
    enum : std::uint16_t {
        kArrowDown = 2,
        kDisabled = 0x100,
        kShadowOutline = 0x200,
        kFlat = 0x800,
        kPressed = 0x1000,
        kHot = 0x4000,
        kNoOutline = 0x8000
    };
    CDrawButton(std::uint16_t flags, const platform::ui::Rect& rect) : flags_(flags), rect_(rect) {}
    virtual ~CDrawButton() = default;
    virtual void Draw(platform::ui::Dc& dc, std::uint16_t flags = 0) const;

private:
    std::uint16_t flags_;
    platform::ui::Rect rect_;
};

// Put a pen or brush of a colour into a surface and restore the previous one.
class CDCPen {
public:
    CDCPen(platform::ui::Dc& dc, platform::ui::ColorRef color);
    ~CDCPen();
    CDCPen(const CDCPen&) = delete;
    CDCPen& operator=(const CDCPen&) = delete;
    void SetColor(platform::ui::ColorRef color);

private:
    platform::ui::Dc& dc_;
    platform::ui::Pen old_;
};

class CDCBrush {
public:
    // The colour -1 (0xFFFFFFFF) gives the hollow brush.
    CDCBrush(platform::ui::Dc& dc, platform::ui::ColorRef color);
    ~CDCBrush();
    CDCBrush(const CDCBrush&) = delete;
    CDCBrush& operator=(const CDCBrush&) = delete;
    void SetColor(platform::ui::ColorRef color);

private:
    platform::ui::Dc& dc_;
    platform::ui::Brush old_;
};

// An off-screen surface for a rectangle of a target; copied onto the target
// when it goes.
class CBufferDC : public platform::ui::MemoryDc {
public:
    CBufferDC(platform::ui::Dc& target, const platform::ui::Rect& rect);
    ~CBufferDC() override;

private:
    platform::ui::Dc& target_;
    platform::ui::Rect rect_;
};

// Hue (low byte, degrees scaled by 255 / 360), lightness and saturation
// (second and third byte), each 0 to 255.
std::uint32_t RgbToHls(platform::ui::ColorRef rgb);
platform::ui::ColorRef HlsToRgb(std::uint32_t hls);
// Moves lightness and saturation by a percentage towards 255 (positive) or 0.
platform::ui::ColorRef TransformHls(platform::ui::ColorRef rgb, int lightness, int saturation);
// A triangle of horizontal lines pointing down with its tip at (x, y) when upward.
void DrawArrow(platform::ui::Dc& dc, int x, int y, int size, bool upward);
