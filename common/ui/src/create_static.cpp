#include "commonui/create_static.h"

#include <cstdlib>

#include "base/host_context.h"
#include "commonui/ui_messages.h"
#include "platform/ui/dc.h"

namespace ui = platform::ui;

namespace {
constexpr int kSmallestHeight = 9;
}  // namespace

CCreateStatic::CCreateStatic() {
    font_.lfHeight = 16;
    font_.lfWeight = ui::FW_NORMAL;
    font_.lfPitchAndFamily = 0x20;  // FF_SWISS
    font_.SetFaceName("宋体");
}

void CCreateStatic::SetFontStyle(int height, bool link, int weight) {
    font_.lfHeight = height;
    font_.lfUnderline = link ? 1 : 0;
    font_.lfWeight = weight;
}

int CCreateStatic::SetItemText(const std::string& text, const ui::Rect& rect, ui::Window* parent, int id) {
    text_ = text;
    return Create(text, ui::WS_CHILD | ui::WS_VISIBLE | ui::SS_NOTIFY, rect, parent, id) ? 1 : 0;
}

void CCreateStatic::SetSiblingText(int id, const std::string& text) {
    ui::Window* parent = GetParent();
    if (!parent) return;
    ui::Window* sibling = parent->GetDlgItem(id);
    if (!sibling) return;
    sibling->Invalidate(true);
    sibling->SetWindowText(text);
}

void CCreateStatic::OnPaint() {
    ui::PaintDc dc(this);
    dc.SetBkMode(ui::TRANSPARENT);
    const ui::Rect rc = GetClientRect();
    // A text wider than the static (a long order number in its link) is
    // drawn whole in a smaller face rather than cut at both ends.
    ui::LogFont lf = font_;
    dc.SelectObject(ui::Font(lf));
    const int sign = lf.lfHeight < 0 ? -1 : 1;
    for (int h = std::abs(lf.lfHeight); h > kSmallestHeight && dc.GetTextExtent(text_).cx > rc.Width();) {
        lf.lfHeight = sign * --h;
        dc.SelectObject(ui::Font(lf));
    }
    dc.SetTextColor(textColor_);
    dc.DrawText(text_, rc, ui::DT_CENTER);
}

bool CCreateStatic::OnSetCursor(ui::Hwnd, unsigned, unsigned) {
    ui::SetCursor(ui::LoadCursor(IsLink() ? ui::IDC_HAND : ui::IDC_ARROW));
    return true;
}

void CCreateStatic::OnLButtonDown(unsigned, ui::Point) {
    if (IsLink()) {
        ui::Hwnd parent = GetParentHwnd();
        // The number goes as a copy, so the main window reads it safely later.
        if (g_pubdata && g_pubdata->m_hMainWnd)
            ui::PostTextMessage(g_pubdata->m_hMainWnd, WM_HOST_SHOWORDER, text_, 0, ui::LParam(parent));
        ui::PostMessage(parent, WM_HOST_LINKUSED, 0, 0);
    }
    Default();
}
