#include "commonui/ui_button.h"

#include <array>

#include "commonui/image_cache.h"
#include "commonui/ui_messages.h"
#include "platform/ui/msgbox.h"

namespace ui = platform::ui;

namespace {
// Functions every user may open, even from a button marked restricted.
constexpr std::array<const char*, 5> kOpenToAll{"4", "15", "17", "19", "36"};
constexpr ui::ColorRef kDefaultText = ui::Rgb(7, 7, 7);
constexpr unsigned kCentred = ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE;
}  // namespace

bool IsCodeAllowedWhenRestricted(const std::string& code) {
    for (const char* c : kOpenToAll)
        if (code == c) return true;
    return false;
}

CUIButton::CUIButton() {
    font_.lfHeight = 12;
    font_.SetFaceName("宋体");
    text_.fill(kDefaultText);
}

CUIButton::~CUIButton() = default;

bool CUIButton::Create(const std::string& caption, std::uint32_t style, const ui::Rect& rect,
                       ui::Window* parent, int id) {
    return Button::Create(caption, (style & ~0xFu) | ui::BS_OWNERDRAW, rect, parent, id);
}

int CUIButton::OnCreate() {
    if (caption_.empty()) caption_ = GetWindowText();
    return 0;
}

void CUIButton::SetBitmaps(int normalId, int hoverId, int downId, int disabledId, bool latch) {
    m_nStyle = 0;
    const int ids[4] = {normalId, hoverId, downId, disabledId};
    for (int i = 0; i < 4; ++i) {
        bitmaps_[std::size_t(i)] = ui::Image();
        bitmaps_[std::size_t(i)].LoadResource(ids[i]);
    }
    latch_ = latch;
    imagesReady_ = true;
    Invalidate();
}

void CUIButton::SetBitmaps(ui::Image normal, ui::Image hover, ui::Image down, ui::Image disabled,
                           bool latch) {
    m_nStyle = 0;
    bitmaps_ = {std::move(normal), std::move(hover), std::move(down), std::move(disabled)};
    latch_ = latch;
    imagesReady_ = true;
    Invalidate();
}

void CUIButton::SetColorStyle(ColorRef normal, ColorRef hover, ColorRef down, ColorRef disabled, bool latch) {
    m_nStyle = 1;
    fill_ = {normal, hover, down, disabled};
    latch_ = latch;
    imagesReady_ = true;
    Invalidate();
}

void CUIButton::SetFillColors(ColorRef normal, ColorRef hover, ColorRef down, ColorRef disabled) {
    fill_ = {normal, hover, down, disabled};
    imagesReady_ = true;
    Invalidate();
}

void CUIButton::SetImageResources(int normalId, int hoverId, int downId, int disabledId, bool latch) {
    m_nStyle = 4;
    const int ids[4] = {normalId, hoverId, downId, disabledId};
    for (int i = 0; i < 4; ++i) pngImages_[std::size_t(i)] = LoadPngResource(ids[i], "png");
    imagesReady_ = true;
    latch_ = latch;
    parent_ = GetParent();
}

ui::Image CUIButton::LoadPngResource(int /*id*/, const char* /*type*/) {
    return ui::Image();
}

void CUIButton::SetImages(const std::string& normal, const std::string& hover, const std::string& down,
                          const std::string& disabled, bool latch, bool restricted) {
    m_nStyle = 5;
    restricted_ = restricted;
    imagePaths_ = {normal, hover, down, disabled};
    imagesReady_ = true;
    latch_ = latch;
    parent_ = GetParent();
}

void CUIButton::SetImageStrip(const std::string& path, bool latch, bool restricted) {
    m_nStyle = 6;
    restricted_ = restricted;
    stripPath_ = path;
    imagesReady_ = true;
    latch_ = latch;
    parent_ = GetParent();
    strip_ = ui::Image();
    strip_.Load(path);
}

void CUIButton::SetCaption(const std::string& text, int captionOffset) {
    caption_ = text;
    captionOffset_ = captionOffset;
    Invalidate();
}

void CUIButton::SetTextColor(ColorRef color) {
    text_.fill(color);
}

void CUIButton::SetTextColors(ColorRef normal, ColorRef hover, ColorRef down, ColorRef disabled) {
    text_ = {normal, hover, down, disabled};
}

void CUIButton::SetFontHeight(int height) {
    font_.lfHeight = height;
}

void CUIButton::SetBold(bool bold) {
    // 100, not 400, when cleared: the buttons are drawn that thin on purpose.
    font_.lfWeight = bold ? ui::FW_EXTRABOLD : ui::FW_THIN;
    Invalidate();
}

void CUIButton::SetFontName(const std::string& face) {
    // The record holds 31 bytes and a terminator; a longer name is cut there.
    faceName_ = face.substr(0, 31);
    font_.SetFaceName(faceName_);
    Invalidate();
}

void CUIButton::SetTextStyle(bool bold, bool underline, int cursorResourceId, ColorRef normal, ColorRef hover,
                             ColorRef down, ColorRef disabled) {
    SetBold(bold);
    font_.lfUnderline = underline ? 1 : 0;
    m_hCursor = ui::LoadCursorResource(cursorResourceId);
    m_bPressed = true;
    SetTextColors(normal, hover, down, disabled);
}

void CUIButton::SetUnderline(bool underline) {
    font_.lfUnderline = underline ? 1 : 0;
}

void CUIButton::SetCursorId(int systemCursorId) {
    font_.lfUnderline = 1;
    ui::SetCursor(ui::LoadCursor(systemCursorId));
}

void CUIButton::SetCursors(ui::HCursor cursor, ui::HCursor pressedCursor) {
    m_hCursor = cursor;
    pressedCursor_ = pressedCursor;
}

void CUIButton::SetSelected(bool selected) {
    selected_ = selected;
    if (!selected) drawnState_ = kNormal;
    if (m_nStyle == 4 || m_nStyle == 5)
        RedrawWithParent();
    else
        Invalidate();
}

void CUIButton::SetNotify(bool focusFrame, ui::Window* parent) {
    focusFrame_ = focusFrame;
    parent_ = parent;
}

void CUIButton::SetHoverCompanion(int companionId, bool companion, int mode) {
    companionId_ = companionId;
    companion_ = companion;
    companionMode_ = mode;
}

void CUIButton::SetRoundRgn() {
    ui::Rect r = GetClientRect();
    SetWindowRgn(ui::Region::RoundRect(0, 0, r.Width(), r.Height(), 6, 6), true);
}

void CUIButton::SetToolTip(const std::string& text) {
    toolTip_ = text;
    Window::SetToolTip(text, 150);
}

void CUIButton::RedrawWithParent() {
    if (!parent_) return;
    Invalidate();
    ui::Rect r = GetWindowRect();
    parent_->ScreenToClient(r);
    r.right += 1;
    r.bottom += 1;
    parent_->InvalidateRect(&r, true);
}

bool CUIButton::OnSetCursor(Hwnd, unsigned, unsigned) {
    if (m_bPressed && pressedCursor_)
        ui::SetCursor(pressedCursor_);
    else if (m_hCursor)
        ui::SetCursor(m_hCursor);
    return true;
}

void CUIButton::OnMouseMove(unsigned, ui::Point) {
    hover_ = true;
    int wanted = selected_ ? kDown : kHover;
    if (drawnState_ != wanted) Invalidate();
    TrackMouseEvent(ui::TME_LEAVE, ui::HOVER_DEFAULT);
    Default();
}

void CUIButton::OnMouseLeave() {
    hover_ = false;
    if (companion_ && parent_) {
        if (Window* c = parent_->GetDlgItem(companionId_)) {
            c->ShowWindow(ui::SW_HIDE);
            ui::Rect r = c->GetWindowRect();
            parent_->ScreenToClient(r);
            r.top -= 2;
            r.right += 10;
            r.bottom += 8;
            parent_->InvalidateRect(&r, true);
        }
    }
    if (m_nStyle == 4 || m_nStyle == 5)
        RedrawWithParent();
    else
        Invalidate();
}

void CUIButton::OnLButtonDown(unsigned, ui::Point) {
    m_bPressed = true;
    if (m_hCursor) SendMessage(ui::WM_SETCURSOR, 0, 0);
    if (m_hNotifyWnd) {
        if (restricted_ && !IsCodeAllowedWhenRestricted(m_strFunctionCode)) {
            ui::MessageBox(GetSafeHwnd(), "您没有权限,请联系您的管理员", kHintCaption,
                           ui::MB_OK | ui::MB_ICONWARNING);
            return;
        }
        // The code travels as a copy: the button may change or go before the
        // owner handles the message.
        ui::PostTextMessage(m_hNotifyWnd, WM_HOST_OPENFUNCTION, m_strFunctionCode, 0, restricted_ ? 1 : 0);
    }
    if (m_nStyle == 4 || m_nStyle == 5) RedrawWithParent();
    Default();
}

void CUIButton::OnLButtonUp(unsigned, ui::Point) {
    m_bPressed = false;
    if (m_hCursor) SendMessage(ui::WM_SETCURSOR, 0, 0);
    Default();
}

void CUIButton::OnSetFocus(Hwnd) {
    Default();
    hasFocus_ = true;
    RedrawWithParent();
}

void CUIButton::OnKillFocus(Hwnd) {
    Default();
    hasFocus_ = false;
    RedrawWithParent();
}

void CUIButton::drawCentred(ui::Dc& dc, const ui::Rect& r) {
    if (caption_.find('\n') == std::string::npos) {
        dc.DrawText(caption_, r, kCentred);
        return;
    }
    // A caption of several lines, centred as a block.
    ui::Rect block = r;
    dc.DrawText(caption_, block, ui::DT_CENTER | ui::DT_CALCRECT);
    const ui::Rect lines{r.left, r.top + (r.Height() - block.Height()) / 2, r.right, r.bottom};
    dc.DrawText(caption_, lines, ui::DT_CENTER);
}

// Styles 4, 5 and 6: centred, or centred across at the caption offset.
void CUIButton::drawImageCaption(ui::Dc& dc, const ui::Rect& r) {
    if (captionOffset_ == 0) return drawCentred(dc, r);
    ui::Size ext = dc.GetTextExtent(caption_);
    dc.TextOut((r.Width() - ext.cx) / 2, captionOffset_, caption_);
}

void CUIButton::companionStep() {
    if (!companion_ || !parent_) return;
    Window* c = parent_->GetDlgItem(companionId_);
    if (!c) return;
    if (companionMode_ == 1) {
        ui::Rect r = GetWindowRect();
        parent_->ScreenToClient(r);
        ui::Rect cr = c->GetClientRect();
        c->MoveWindow(r.left + r.Width() / 2 - 20, r.top, cr.Width(), cr.Height(), true);
    }
    c->ShowWindow(ui::SW_SHOW);
}

void CUIButton::drawFocusFrame(ui::Dc& dc, const ui::Rect& r) {
    if (!focusFrame_ || !hasFocus_) return;
    dc.SelectObject(ui::Pen(ui::PS_DOT, 2, 0));
    auto dot = [&](int x, int y) {
        dc.MoveTo(x, y);
        dc.LineTo(x, y);
    };
    for (int y = 2; y < r.bottom - 2; y += 2) dot(2, y);
    for (int x = 3; x < r.right - 2; x += 2) dot(x, 2);
    for (int y = 2; y < r.bottom - 2; y += 2) dot(r.right - 2, y);
    for (int x = 2; x < r.right - 2; x += 2) dot(x, r.bottom - 2);
}

void CUIButton::DrawItem(const ui::DrawItemStruct& item) {
    int state;
    if (item.itemState & ui::ODS_SELECTED) {
        state = kDown;
        if (latch_) selected_ = true;
    } else if (item.itemState & ui::ODS_DISABLED) {
        state = kDisabled;
    } else {
        state = hover_ ? kHover : kNormal;
    }
    if (selected_) state = kDown;
    drawnState_ = state;

    ui::Dc& dc = *item.dc;
    const ui::Rect r = GetClientRect();
    const auto s = std::size_t(state);
    dc.SelectObject(ui::Font(font_));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(text_[s]);

    if (!imagesReady_ && m_nStyle != 1 && m_nStyle != 3) {
        drawCentred(dc, r);
        drawFocusFrame(dc, r);
        return;
    }
    switch (m_nStyle) {
        case 0:
        case 2: {
            const ui::Image& bmp = bitmaps_[s];
            if (!bmp.IsNull()) dc.DrawImage(bmp, r, ui::Rect{0, 0, bmp.GetWidth(), bmp.GetHeight()});
            if (m_nStyle == 2) {
                if (captionOffset_ == 0) {
                    drawCentred(dc, r);
                } else {
                    ui::Size ext = dc.GetTextExtent(caption_);
                    dc.TextOut(captionOffset_, (r.Height() - ext.cy) / 2, caption_);
                }
                break;
            }
            if (captionOffset_ == 0 && m_bLowerCaption) {
                ui::Rect lower = r;
                lower.top += 19;
                dc.DrawText(caption_, lower, ui::DT_CENTER);
            } else if (captionOffset_ == 0) {
                drawCentred(dc, r);
            } else {
                drawImageCaption(dc, r);
            }
            if (state == kHover) companionStep();
            break;
        }
        case 1:
            dc.RoundRect(r, ui::Point{5, 5});
            if (fill_[s] != 0) dc.FillSolidRect(r, fill_[s]);
            drawCentred(dc, r);
            break;
        case 3:
            if (fill_[s] != 0) dc.FillSolidRect(r, fill_[s]);
            if (imagesReady_) {
                ui::Size ext = dc.GetTextExtent(caption_);
                int x = m_nCaptionX < 0 ? (r.Width() - ext.cx) / 2 : m_nCaptionX;
                dc.TextOut(x, (r.Height() - ext.cy) / 2, caption_);
            }
            break;
        case 4:
            if (!pngImages_[s].IsNull()) dc.DrawImage(pngImages_[s], r);
            drawImageCaption(dc, r);
            break;
        case 5: {
            std::size_t file = s;
            if (restricted_) file = state == kHover ? kHover : kDisabled;
            // Read at every paint (through the cache, which notices a file
            // replaced on disk), so a new picture shows at once.
            ui::Image img = imagecache::Get(imagePaths_[file], true);
            if (!img.IsNull()) dc.DrawImage(img, 0, 0);
            drawImageCaption(dc, r);
            if (state == kHover || state == kDisabled) companionStep();
            break;
        }
        case 6: {
            int w = strip_.GetWidth(), h = strip_.GetHeight();
            if (restricted_) {
                if (!strip_.IsNull()) dc.DrawImage(strip_, r, ui::Rect{w * 3 / 4, 0, w, h});
            } else {
                if (!strip_.IsNull())
                    dc.DrawImage(strip_, r, ui::Rect{state * w / 4, 0, (state + 1) * w / 4, h});
                drawImageCaption(dc, r);
            }
            if (state == kHover || state == kDisabled) companionStep();
            break;
        }
        default:
            drawCentred(dc, r);
            break;
    }
    drawFocusFrame(dc, r);
}
