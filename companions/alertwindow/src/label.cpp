#include "alertwindow/label.h"

#include <cstdint>

#include "platform/ui/dc.h"
#include "platform/ui/messages.h"

namespace ui = platform::ui;

CLabel::CLabel() : color_(ui::GetSysColor(ui::COLOR_WINDOWTEXT)), font_(ui::DefaultLogFont()) {}

int CLabel::OnCreate() {
    if (link_) ModifyStyle(0, ui::SS_NOTIFY);
    return 0;
}

void CLabel::Changed() {
    if (IsWindow()) RedrawWindow();
}

void CLabel::SetText(const std::string& text) { SetWindowText(text); }

void CLabel::SetTextColor(ui::ColorRef color) {
    color_ = color;
    Changed();
}

void CLabel::SetFontSize(int height) {
    font_.lfHeight = height;
    Changed();
}

void CLabel::SetFontBold(bool bold) {
    font_.lfWeight = bold ? 700 : 400;
    Changed();
}

void CLabel::SetLink(bool link) {
    if (link == link_) return;
    link_ = link;
    if (IsWindow()) ModifyStyle(link ? 0 : ui::SS_NOTIFY, link ? ui::SS_NOTIFY : 0);
}

void CLabel::SetLinkCursor(ui::HCursor cursor) { cursor_ = cursor; }

void CLabel::OnPaint() {
    ui::PaintDc dc(this);
    // The parent chooses the label's colours first (the notice windows give
    // a transparent background); where it chooses none, the label's own
    // background brush fills it.
    const ui::Hwnd parent = GetParentHwnd();
    const bool parentChose =
        parent && ui::SendMessage(parent, ui::WM_CTLCOLORSTATIC, ui::WParam(reinterpret_cast<std::uintptr_t>(&dc)),
                                  ui::LParam(GetSafeHwnd())) != 0;
    if (!parentChose) dc.FillRect(GetClientRect(), background_);
    dc.SelectObject(ui::Font(font_));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(color_);
    dc.DrawText(GetWindowText(), GetClientRect(), ui::DT_LEFT | ui::DT_SINGLELINE | ui::DT_VCENTER);
}

bool CLabel::OnSetCursor(ui::Hwnd wnd, unsigned hit, unsigned msg) {
    if (cursor_) {
        ui::SetCursor(cursor_);
        return true;
    }
    return Static::OnSetCursor(wnd, hit, msg);
}
