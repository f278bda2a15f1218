#include "flatcombo/combo_box_xp.h"

#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"
#include "widgets/flat_controls.h"

namespace ui = platform::ui;

namespace {
constexpr unsigned kRepaintOnHover = 1;  // redraw flag bit 0
constexpr unsigned kRecomputeFrame = 2;  // bit 1
// The edit part of CBS_DROPDOWN; a drop-down list has none.
bool HasEditPart(std::uint32_t style) {
    return (style & 0x3) == ui::CBS_DROPDOWN;
}
}  // namespace

void CComboEditXP::OnMouseMove() {
    if (combo_) combo_->TrackHover(hwnd_);
}

void CComboEditXP::OnMouseLeave() {
    if (combo_) combo_->LeaveHover(hwnd_);
}

bool CComboBoxXP::Create(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, int id) {
    lastHeight_ = rect.Height();  // the creation's own size is no resize
    if (!Window::Create("", style, rect, parent, id)) return false;
    SetUpTracking();
    return true;
}

void CComboBoxXP::SetUpTracking() {
    tracked_ = GetSafeHwnd();
    redrawFlags_ = kRepaintOnHover;
    // The edit window of an editable combo is the toolkit's own; its handle
    // stands for the combo's, which is where its mouse messages arrive.
    if (HasEditPart(GetStyle())) edit_.Attach(this, GetSafeHwnd());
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

int CComboBoxXP::GetListItemHeight() const {
    ui::MemoryDc dc(1, 1);
    ui::LogFont lf;
    lf.lfHeight = 12;
    lf.SetFaceName("宋体");
    dc.SelectObject(ui::Font(lf));
    return dc.GetTextExtent("序").cy + 2;
}

void CComboBoxXP::OnSize(unsigned type, int cx, int cy) {
    Default();
    if (pendingHeight_ >= 0 || cy == lastHeight_) return;
    // The height asked for becomes the selection field's (less its frame); the
    // window with its list is then as tall as ten items below the field it had.
    if (fieldHeight_ < 0) fieldHeight_ = lastHeight_ - 6;
    pendingHeight_ = cy;
    droppedHeight_ =
        70 * ui::GetSystemMetrics(ui::SM_CYBORDER) + visibleItems_ * GetListItemHeight() + fieldHeight_;
    fieldHeight_ = pendingHeight_ - 6;
    lastHeight_ = cy;
    pendingHeight_ = -1;
}

void CComboBoxXP::TrackHover(ui::Hwnd w) {
    if (hover_) {
        if (w == tracked_) return;
        tracked_ = w;
        TrackMouseEvent(ui::TME_LEAVE);
        return;
    }
    hover_ = true;
    tracked_ = w;
    RepaintForHover();
    TrackMouseEvent(ui::TME_LEAVE);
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
