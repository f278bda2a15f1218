#include "commonui/ui_edit.h"

#include "platform/ui/dc.h"

namespace ui = platform::ui;

namespace {
constexpr ui::ColorRef kHoverBorder = ui::Rgb(1, 194, 252);
// Allowed characters since the last refusal, shared by all edits: the first
// one after a refusal wipes the refusal text.
int g_allowedSinceRefusal = 0;

bool isAlnum(unsigned c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
}  // namespace

CUIEdit::CUIEdit() = default;

int CUIEdit::OnCreate() {
    SetValidator([this](const std::string& text) { return TextFitsMode(m_nMode, text); });
    return 0;
}

bool CUIEdit::TextFitsMode(int mode, const std::string& text) {
    if (mode == 0) return true;
    if (mode == 3) {
        for (unsigned char c : text)
            if (!isAlnum(c)) return false;
        return true;
    }
    bool point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= '0' && c <= '9') continue;
        if (c == '-' && i == 0 && mode != 4) continue;
        if (c == '.' && mode == 2 && !point) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

ui::LResult CUIEdit::WindowProc(const ui::Message& msg) {
    ui::LResult r = Edit::WindowProc(msg);
    switch (msg.id) {
        case ui::WM_MOUSEMOVE:
            if (!tracking_) tracking_ = TrackMouseEvent(ui::TME_LEAVE | ui::TME_HOVER, 1);
            break;
        case ui::WM_MOUSEHOVER:
            hover_ = true;
            OnHover();
            break;
        case ui::WM_MOUSELEAVE:
            hover_ = false;
            tracking_ = false;
            OnLeave();
            break;
        default:
            break;
    }
    return r;
}

void CUIEdit::OnHover() {
    RedrawWindow();
}
void CUIEdit::OnLeave() {
    RedrawWindow();
}

void CUIEdit::OnNcPaint() {
    ui::PaintDc dc(this);
    ui::Rect r = GetClientRect();
    if (hover_) {
        // Only the frame: the text is already drawn under it.
        dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, kHoverBorder));
        dc.SelectObject(ui::Brush::Hollow());
        dc.Rectangle(r);
    } else {
        dc.DrawEdge(r, ui::EDGE_SUNKEN, ui::BF_FLAT | ui::BF_RECT);
    }
}

// The refusal text stands just right of the edit, on its parent.
void CUIEdit::showRefusal(bool refused) {
    Window* parent = GetParent();
    if (!parent) return;
    if (refused) {
        ui::Rect r = GetWindowRect();
        parent->ScreenToClient(r);
        ui::ClientDc dc(parent);
        ui::LogFont lf;
        lf.lfHeight = 12;
        lf.lfWeight = ui::FW_NORMAL;
        lf.SetFaceName("宋体");
        dc.SelectObject(ui::Font(lf));
        dc.SetBkMode(ui::TRANSPARENT);
        dc.SetTextColor(0);
        dc.TextOut(r.right + 5, r.top + 5, "不支持特殊字符");
        g_allowedSinceRefusal = 0;
        return;
    }
    if (g_allowedSinceRefusal++ == 0) {
        ui::Rect wipe{240, 50, 500, 80};
        parent->InvalidateRect(&wipe, true);
    }
}

void CUIEdit::OnChar(unsigned ch, unsigned, unsigned) {
    if (m_nMode == 0) return (void)Default();
    if (m_nMode == 3) {
        bool allowed = isAlnum(ch) || ch == 127 || ch == 8;
        showRefusal(!allowed);
        if (allowed) Default();
        return;
    }
    std::string text = GetWindowText();
    if ((ch >= '0' && ch <= '9') || ch == 8) return (void)Default();
    if (ch == '-' && text.empty() && m_nMode != 4) return (void)Default();
    if (ch == '.' && m_nMode == 2 && !text.empty() && text.find('.') == std::string::npos)
        return (void)Default();
    // Everything else, control characters such as Ctrl+V included, is dropped.
}
