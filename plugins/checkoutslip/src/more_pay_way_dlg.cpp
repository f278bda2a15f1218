#include "checkoutslip/more_pay_way_dlg.h"

#include "platform/ui/dc.h"

using namespace platform::ui;

CMorePayWayDlg::CMorePayWayDlg(Window* form) : Dialog(form) {
    SetTemplate("", WS_POPUP | WS_BORDER, Size{kPopupWidth, kPopupRowHeight});
}

CMorePayWayDlg::~CMorePayWayDlg() {
    for (auto& b : m_buttons) b.reset();
    DestroyWindow();
}

void CMorePayWayDlg::EnableCode(int code) {
    EnablePopupCode(m_enabled, code);
}

int CMorePayWayDlg::BuildButtons() {
    int y = 0;
    for (std::size_t i = 0; i < kMorePayWayEntries.size(); ++i) {
        m_buttons[i].reset();
        if (!m_enabled[i]) continue;
        const MorePayWayEntry& e = kMorePayWayEntries[i];
        auto b = std::make_unique<CUIButton>();
        b->Create(e.text, WS_CHILD | WS_VISIBLE, {0, y, kPopupWidth, y + kPopupRowHeight}, this,
                  e.code + kPopupButtonIdBase);
        b->m_hNotifyWnd = m_hTarget;
        if (e.parentCode == 0) {
            const ColorRef bar = Rgb(236, 243, 255);
            b->SetColorStyle(bar, bar, bar, bar, false);
            b->m_nCaptionX = 3;
            b->EnableWindow(false);
        } else {
            b->SetColorStyle(Rgb(255, 255, 255), Rgb(89, 255, 255), Rgb(255, 255, 255), Rgb(192, 192, 192), false);
            b->m_nCaptionX = 25;
        }
        b->m_strFunctionCode = std::to_string(e.code);
        b->m_nStyle = 3;
        b->SetCaption(e.text, 0);
        b->SetTextColor(Rgb(0, 0, 0));
        b->ShowWindow(SW_SHOW);
        m_buttons[i] = std::move(b);
        y += kPopupRowHeight;
    }
    return y;
}

void CMorePayWayDlg::SetEntryTip(int code, const std::string& text) {
    if (CUIButton* b = ButtonOf(code)) {
        static_cast<Window*>(b)->SetToolTipTextColor(Rgb(0, 0, 255));
        static_cast<Window*>(b)->SetToolTip(text, 150);
    }
}

CUIButton* CMorePayWayDlg::ButtonOf(int code) const {
    for (std::size_t i = 0; i < kMorePayWayEntries.size(); ++i)
        if (kMorePayWayEntries[i].code == code) return m_buttons[i].get();
    return nullptr;
}

int CMorePayWayDlg::RowCount() const {
    int n = 0;
    for (const auto& b : m_buttons) n += b ? 1 : 0;
    return n;
}

LResult CMorePayWayDlg::WindowProc(const Message& msg) {
    if (msg.id == WM_ACTIVATE && msg.wParam == WA_INACTIVE) {
        ShowWindow(SW_HIDE);  // a click elsewhere closes the list
        return 0;
    }
    if (msg.id == WM_SETCURSOR) return 1;
    return Dialog::WindowProc(msg);
}

void CMorePayWayDlg::OnPaint() {
    PaintDc dc(this);
    const Rect r = GetClientRect();
    dc.FillSolidRect(r, Rgb(250, 250, 250));
    dc.SelectObject(Pen(PS_SOLID, 1, Rgb(235, 234, 222)));
    dc.MoveTo(1, 1);
    dc.LineTo(1, r.bottom);
    dc.MoveTo(1, 1);
    dc.LineTo(r.right - 1, 1);
    dc.MoveTo(r.right - 1, 1);
    dc.LineTo(r.right - 1, r.bottom);
    dc.MoveTo(1, r.bottom - 1);
    dc.LineTo(r.right - 1, r.bottom - 1);
}
