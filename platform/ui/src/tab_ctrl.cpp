/*
 * Draws a row of equally sized tabs and tracks the selected one. Painting and hit testing take an
 * item's rectangle from the same calculation, so a click lands on the tab that is seen there.
 * Changes to the items or the selection end in Invalidate, which leaves the drawing to OnPaint.
 */
#include "platform/ui/tab_ctrl.h"

#include "platform/ui/dc.h"

namespace platform::ui {

TabCtrl::TabCtrl() = default;

void TabCtrl::SetItemSize(Size size) {
    itemSize_ = size;
    Invalidate();
}

int TabCtrl::InsertItem(int index, const std::string& text, const Image& image) {
    if (index < 0 || index > int(items_.size())) index = int(items_.size());
    items_.insert(items_.begin() + index, Item{text, image});
    // The first item becomes the selection. Later inserts at or before it shift the index so that
    // the same item stays selected: with cur_ 1, an insert at 0 makes it 2.
    if (cur_ < 0) cur_ = 0;
    else if (index <= cur_ && items_.size() > 1) ++cur_;
    Invalidate();
    return index;
}

void TabCtrl::DeleteAllItems() {
    items_.clear();
    cur_ = -1;
    Invalidate();
}

int TabCtrl::SetCurSel(int index) {
    if (index < 0 || index >= int(items_.size())) return -1;
    const int old = cur_;
    cur_ = index;
    Invalidate();
    return old;
}

void TabCtrl::SetItemImage(int index, const Image& image) {
    if (index < 0 || index >= int(items_.size())) return;
    items_[std::size_t(index)].image = image;
    Invalidate();
}

const Image& TabCtrl::GetItemImage(int index) const {
    // Static, so that the reference returned for a bad index stays valid after the call.
    static const Image none;
    if (index < 0 || index >= int(items_.size())) return none;
    return items_[std::size_t(index)].image;
}

Rect TabCtrl::GetItemRect(int index) const {
    return Rect{index * itemSize_.cx, 0, (index + 1) * itemSize_.cx, itemSize_.cy};
}

int TabCtrl::HitTest(Point pt) const {
    for (int i = 0; i < int(items_.size()); ++i) {
        const Rect r = GetItemRect(i);
        // Right and bottom edges are excluded: with items 80 wide, x = 80 belongs to tab 1 and not
        // also to tab 0.
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) return i;
    }
    return -1;
}

void TabCtrl::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < int(items_.size()); ++i) {
        const Rect r = GetItemRect(i);
        const Item& item = items_[std::size_t(i)];
        if (!item.image.IsNull()) dc.DrawImage(item.image, r.left, r.top);
        if (!item.text.empty()) dc.DrawText(item.text, r, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void TabCtrl::OnLButtonDown(unsigned, Point pt) {
    const int hit = HitTest(pt);
    if (hit < 0 || hit == cur_) return;
    // Set before the parent is told, so that its handler already reads the new selection.
    // SetCurSel sends no such notification.
    cur_ = hit;
    Invalidate();
    if (Window* parent = GetParent()) parent->SendMessage(WM_NOTIFY, WParam(GetDlgCtrlID()), LParam(TCN_SELCHANGE));
}

}  // namespace platform::ui
