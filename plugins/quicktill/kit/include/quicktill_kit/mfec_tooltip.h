#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/types.h"
#include "platform/ui/window.h"

// One control's tip: its lines and colours.
struct ToolTipInfo {
    int controlId = 0;
    int lineCount = 0;
    std::vector<std::string> lines;
    platform::ui::ColorRef textColor = 0;
    platform::ui::ColorRef backColor = platform::ui::Rgb(255, 248, 243);
};

// A boxed tip of several lines drawn straight on the parent's surface next to
// the control under the mouse; it has no window and goes by repainting the
// parent there. The parent feeds it its mouse moves and clicks.
class CMFECToolTip {
public:
    CMFECToolTip() = default;
    virtual ~CMFECToolTip() = default;

    void SetParent(platform::ui::Window* parent) { m_pParent = parent; }
    // Adds the control's lines (a second info for the same id is never found).
    bool AddControlInfo(int controlId, const std::vector<std::string>& lines);
    // The mouse at a point of the parent's client area.
    void TrackMouse(platform::ui::Point pt);
    void EraseToolTip(int controlId);

    int Height() const { return m_nHeight; }
    int Width() const { return m_nWidth; }
    int FontHeight() const { return m_nFontHeight; }
    int CurrentId() const { return m_nCurrentId; }
    // Where the tip is drawn (parent's client coordinates); empty while none is.
    const platform::ui::Rect& TipRect() const { return m_drawn; }

protected:
    // Places the tip for the control, shrinking it when the parent is too low.
    virtual void CalcTipRect(int controlId, platform::ui::Rect& rect);
    virtual void CalcTipSize(const std::vector<std::string>& lines);
    void DrawToolTip(const ToolTipInfo& info);
    const ToolTipInfo* FindControlInfo(int controlId) const;

private:
    platform::ui::Window* m_pParent = nullptr;
    int m_nHeight = 0, m_nWidth = 0;
    int m_nFontHeight = 14;
    int m_nLineCount = 0, m_nLongest = 0;
    std::vector<std::unique_ptr<ToolTipInfo>> m_infos;
    int m_nCurrentId = 0;
    platform::ui::Rect m_drawn{};
};
