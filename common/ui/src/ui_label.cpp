/*
 * Paints a static control as text in one of three forms picked by m_nMode: 1 is a square tick box,
 * 2 a round mark, and other values give plain text with one run in a second colour. The setters
 * for text, font, colour and tick store their value and invalidate, and OnPaint draws from those
 * fields. A click flips the tick in modes 1 and 2 before it goes on to the base control.
 */
#include "commonui/ui_label.h"

#include "commonui/ui_messages.h"
#include "platform/ui/dc.h"

namespace ui = platform::ui;

namespace {
constexpr ui::ColorRef kTickGreen = ui::Rgb(34, 161, 30);

std::string trimmed(const std::string& s) {
    const char* ws = " \t\r\n\v\f";
    auto b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}
}  // namespace

CUILabel::CUILabel() {
    font_.lfHeight = 12;
    font_.SetFaceName("宋体");
}

// SS_NOTIFY is added whatever style the caller passes: a static without it gets no mouse clicks,
// so OnLButtonDown would not run.
bool CUILabel::Create(const std::string& caption, std::uint32_t style, const ui::Rect& rect,
                      ui::Window* parent, int id) {
    return Static::Create(caption, style | ui::SS_NOTIFY, rect, parent, id);
}

int CUILabel::OnCreate() {
    if (caption_.empty()) caption_ = GetWindowText();
    return 0;
}

void CUILabel::SetLabelText(const std::string& caption, const std::string& secondText) {
    caption_ = caption;
    secondText_ = secondText;
    Invalidate();
}

void CUILabel::SetCaption(const std::string& highlight, ColorRef highlightColor) {
    highlight_ = highlight;
    highlightColor_ = highlightColor;
    Invalidate();
}

void CUILabel::SetTextColor(ColorRef color) {
    textColor_ = color;
    Invalidate();
}

void CUILabel::SetFontHeight(int height) {
    font_.lfHeight = height;
    Invalidate();
}

void CUILabel::SetBold(bool bold) {
    font_.lfWeight = bold ? ui::FW_EXTRABOLD : ui::FW_THIN;
    Invalidate();
}

void CUILabel::SetUnderline(bool underline) {
    font_.lfUnderline = underline ? 1 : 0;
    Invalidate();
}

void CUILabel::SetFontName(const std::string& face) {
    // A font face name has room for 32 characters with its terminating zero, so 31 are kept.
    faceName_ = face.substr(0, 31);
    font_.SetFaceName(faceName_);
    Invalidate();
}

// Goes through the single setters, so the cut to 31 in SetFontName holds here too.
void CUILabel::SetTextStyle(int height, bool bold, const std::string& face, ColorRef color) {
    SetTextColor(color);
    SetFontHeight(height);
    SetBold(bold);
    SetFontName(face);
}

void CUILabel::SetCheck(bool ticked) {
    ticked_ = ticked;
    Invalidate();
}

void CUILabel::SetCursorId(int cursorResourceId) {
    cursor_ = ui::LoadCursorResource(cursorResourceId);
}

void CUILabel::SetPaintNotify(ui::Hwnd wnd) {
    paintNotify_ = wnd;
}

bool CUILabel::OnSetCursor(ui::Hwnd wnd, unsigned hit, unsigned msg) {
    if (cursor_) {
        ui::SetCursor(cursor_);
        return true;
    }
    return Static::OnSetCursor(wnd, hit, msg);
}

void CUILabel::OnLButtonDown(unsigned, ui::Point) {
    clicked_ = true;
    if (m_nMode == 1 || m_nMode == 2) {
        // The tick flips before Default(), so a parent that reads it while handling the click
        // finds the new state.
        ticked_ = !ticked_;
        Invalidate();
    }
    Default();  // the static reports STN_CLICKED to its parent
}

void CUILabel::OnPaint() {
    ui::PaintDc dc(this);
    // The stored caption itself is trimmed, and a caption of nothing but blanks falls back to the
    // window text.
    caption_ = trimmed(caption_);
    if (caption_.empty()) caption_ = GetWindowText();
    const ui::Rect r = GetClientRect();
    dc.SelectObject(ui::Font(font_));
    dc.SetBkMode(ui::TRANSPARENT);
    if (m_nMode == 1) {
        dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, textColor_));
        dc.Rectangle(2, 2, 15, 15);
        if (ticked_) {
            dc.SelectObject(ui::Pen(ui::PS_SOLID, 2, kTickGreen));
            dc.MoveTo(6, 7);
            dc.LineTo(8, 11);
            dc.LineTo(14, 2);
        }
        dc.SetTextColor(textColor_);
        dc.TextOut(18, 2, caption_);
    } else if (m_nMode == 2) {
        // Lines of no length leave dots centred on (8, 8). A 13-wide black dot under a 9-wide
        // window-coloured one leaves a ring 2 pixels thick, and a tick adds a 5-wide dot inside
        // it.
        dc.SelectObject(ui::Pen(ui::PS_SOLID, 13, 0));
        dc.MoveTo(8, 8);
        dc.LineTo(8, 8);
        dc.SelectObject(ui::Pen(ui::PS_SOLID, 9, ui::GetSysColor(ui::COLOR_WINDOW)));
        dc.MoveTo(8, 8);
        dc.LineTo(8, 8);
        if (ticked_) {
            dc.SelectObject(ui::Pen(ui::PS_SOLID, 5, kTickGreen));
            dc.MoveTo(8, 8);
            dc.LineTo(8, 8);
        }
        dc.SetTextColor(0);
        dc.TextOut(18, 2, caption_);
    } else {
        const unsigned fmt = ui::DT_VCENTER | ui::DT_SINGLELINE;
        // find("") would return 0, so an empty highlight is sent to the plain branch by hand. Just
        // the first match is coloured.
        std::size_t at = highlight_.empty() ? std::string::npos : caption_.find(highlight_);
        if (at == std::string::npos) {
            dc.SetTextColor(textColor_);
            dc.DrawText(caption_, r, fmt);
        } else {
            std::string before = caption_.substr(0, at), after = caption_.substr(at + highlight_.size());
            // The widths depend on the font selected above. With "abcde" and highlight "cd", "ab"
            // is drawn at the left edge, "cd" starts one wBefore further right and "e" another
            // wHigh after that.
            int wBefore = dc.GetTextExtent(before).cx, wHigh = dc.GetTextExtent(highlight_).cx;
            dc.SetTextColor(textColor_);
            dc.DrawText(before, r, fmt);
            dc.SetTextColor(highlightColor_);
            dc.DrawText(highlight_, ui::Rect{r.left + wBefore, r.top, r.right, r.bottom}, fmt);
            dc.SetTextColor(textColor_);
            dc.DrawText(after, ui::Rect{r.left + wBefore + wHigh, r.top, r.right, r.bottom}, fmt);
        }
    }
    // Posted rather than sent, so painting does not wait for the receiver.
    if (paintNotify_) ui::PostMessage(paintNotify_, WM_HOST_LABELPAINTED, 0, 0);
}
