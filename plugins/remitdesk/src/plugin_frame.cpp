#include "plugin_frame.h"

#include "platform/ui/dc.h"

namespace ui = platform::ui;

CPluginFrame::CPluginFrame(ui::Window* parent) : Dialog(parent), busy_(this) {
    SetTemplate("", ui::WS_CHILD, ui::Size{880, 560});
}

bool CPluginFrame::OnInitDialog() {
    SetBackgroundColor(ui::Rgb(255, 255, 255));
    return true;
}

void CPluginFrame::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
}

void CPluginFrame::SetBusy(bool idle) {
    if (idle) {
        EnableWindow(true);
        busy_.ShowWindow(ui::SW_HIDE);
        return;
    }
    EnableWindow(false);
    const ui::Rect rc = GetClientRect();
    ui::Point at{(rc.Width() - 274) / 2, (rc.Height() - 86) / 2};
    ClientToScreen(at);
    busy_.MoveWindow(at.x, at.y, 274, 86, true);
    busy_.ShowWindow(ui::SW_SHOW);
}
