#include "flatcombo/combo_box_xp.h"

#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"
#include "widgets/flat_controls.h"

namespace ui = platform::ui;

namespace {
constexpr unsigned kRepaintOnHover = 1;  // redraw flag bit 0
constexpr unsigned kRecomputeFrame = 2;  // bit 1
}  // namespace

void CComboEditXP::OnMouseMove(unsigned, ui::Point) {
    Default();
    combo_.TrackHover(GetSafeHwnd());
}

void CComboEditXP::OnMouseLeave() {
    Default();
    combo_.LeaveHover(GetSafeHwnd());
}

std::unique_ptr<ui::Edit> CComboBoxXP::MakeEditPart() {
    return std::make_unique<CComboEditXP>(*this);
}

bool CComboBoxXP::CreateAndSetUp(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, int id) {
    lastHeight_ = rect.Height();  // the creation's own size is no resize
    if (!Window::Create("", style, rect, parent, id)) return false;
    tracked_ = GetSafeHwnd();
    redrawFlags_ = kRepaintOnHover;
    return true;
}

bool CComboBoxXP::Create(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, int id) {
    if (!CreateAndSetUp(style, rect, parent, id)) return false;
    heightRule_ = true;
    return true;
}

bool CComboBoxXP::CreateFromTemplate(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, int id) {
    if (!CreateAndSetUp(style, rect, parent, id)) return false;
    SetDroppedHeight(100);  // reaches the standard combo: its own height with the list
    heightRule_ = true;
    return true;
}

ui::LResult CComboBoxXP::WindowProc(const ui::Message& msg) {
    if (msg.id != ui::WM_GETDLGCODE) return ComboBox::WindowProc(msg);
    constexpr unsigned kReturn = 0x0D;
    const ui::LResult standard = ComboBox::WindowProc(msg);
    return ui::GetKeyState(kReturn) < 0 ? standard | ui::DLGC_WANTALLKEYS : standard;
}

void CComboBoxXP::AddItem(const std::string& key, const std::string& text) {
    const int before = ComboBox::GetCurSel();
    items_.push_back({key, text});
    AddString(text);
    // Adding to an empty list must not select anything, as on the system.
    if (before < 0) ComboBox::SetCurSel(-1);
}

std::string CComboBoxXP::GetSelectedKey() const {
    const int i = GetCurSel();
    if (i < 0 || i >= int(items_.size())) return {};
    return items_[std::size_t(i)].key;
}

std::string CComboBoxXP::GetItemKey(int n) const {
    if (n == -1) return GetSelectedKey();
    if (n < 0 || n >= int(items_.size())) return {};
    return items_[std::size_t(n)].key;
}

int CComboBoxXP::SelectByKey(const std::string& key) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].key == key) {
            SetCurSel(int(i));
            return int(i);
        }
    }
    return -1;
}

void CComboBoxXP::ResetContent() {
    items_.clear();
    ComboBox::ResetContent();
}

bool CComboBoxXP::HasText(const std::string& text) const {
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (GetLBText(i) == text) return true;
    return false;
}

void CComboBoxXP::OnSize(unsigned type, int cx, int cy) {
    Default();
    if (!heightRule_ || cy == lastHeight_) return;
    // The field as it was before this first resize (the toolkit has already resized it).
    if (fieldHeight_ < 0) fieldHeight_ = lastHeight_ - 6;
    lastHeight_ = cy;
    // The system's combo would take the height asked for as its own with the list.
    SetDroppedHeight(70 * ui::GetSystemMetrics(ui::SM_CYBORDER) + visibleItems_ * GetItemHeight(0) + fieldHeight_);
    SetItemHeight(-1, cy - 6);  // the frame's 6 pixels make the height asked for
    if (ui::Edit* edit = GetEditPart(); edit && !edit->HasFocus()) edit->SetSel(-1, 0);
}

void CComboBoxXP::TrackHover(ui::Hwnd w) {
    ui::Window* window = ui::FromHandle(w);
    if (hover_) {
        if (w == tracked_) return;
        tracked_ = w;  // the old window's leave is no longer looked at
        if (window) window->TrackMouseEvent(ui::TME_LEAVE);
        return;
    }
    hover_ = true;
    tracked_ = w;
    RepaintForHover();
    if (window) window->TrackMouseEvent(ui::TME_LEAVE);
}

void CComboBoxXP::LeaveHover(ui::Hwnd w) {
    if (w != tracked_) return;
    hover_ = false;
    RepaintForHover();
}

void CComboBoxXP::RepaintForHover() {
    ++repaints_;
    if (redrawFlags_ & kRepaintOnHover) Invalidate(false);
    if (redrawFlags_ & kRecomputeFrame) Invalidate(true);
}

void CComboBoxXP::OnMouseMove(unsigned, ui::Point) {
    Default();
    TrackHover(GetSafeHwnd());
}

void CComboBoxXP::OnMouseLeave() {
    Default();
    LeaveHover(GetSafeHwnd());
}

void CComboBoxXP::OnPaint() {
    Default();  // the standard combo first; the flat frame and button over it
    ui::ClientDc dc(this);
    ui::Rect r = GetClientRect();
    const int thumb = ui::GetSystemMetrics(ui::SM_CXHTHUMB);
    const bool enabled = IsWindowEnabled();
    const bool dropped = GetDroppedState();
    const bool inBar = false;  // the plug-ins' combos sit in dialogs, never in a control bar
    const bool focused = inBar && HasFocus();
    std::uint16_t style = 0x802;
    if (!enabled) style |= 0x100;
    if (!inBar) style |= 0x200;
    if (focused || hover_) style |= 0x4000;
    if (dropped) style |= 0x5000;
    CDrawButton(style, ui::Rect{r.right - thumb, r.top, r.right, r.bottom}).Draw(dc);

    dc.SelectObject(ui::Brush::Hollow());  // frames only, no filling
    const int outer = focused || dropped || hover_ ? ui::COLOR_HIGHLIGHT
                      : inBar                      ? ui::COLOR_WINDOW
                                                   : ui::COLOR_BTNSHADOW;
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, ui::GetSysColor(outer)));
    dc.Rectangle(r);
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, ui::GetSysColor(enabled ? ui::COLOR_WINDOW : ui::COLOR_BTNFACE)));
    r.Inflate(-1, -1);
    r.right -= thumb;
    dc.Rectangle(r);
    dc.MoveTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom);
}
