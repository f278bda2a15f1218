// The view side of the paged list: geometry, drawing, clicks and the editor.
#include <algorithm>

#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"
#include "widgets/ui_list_ctrl.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;

namespace {

constexpr ui::ColorRef kOddRow = ui::Rgb(230, 251, 252);
constexpr ui::ColorRef kSelected = ui::Rgb(0, 128, 255);
constexpr ui::ColorRef kBoxPen = ui::Rgb(26, 80, 126);
constexpr ui::ColorRef kTick = ui::Rgb(34, 161, 30);

ui::LogFont ButtonFont(ui::LogFont lf) {
    lf.lfHeight = 12;
    return lf;
}

}  // namespace

std::vector<std::string> SplitButtonText(const std::string& text) {
    std::vector<std::string> parts;
    std::string rest = text;
    for (std::size_t at; (at = rest.find('/')) != std::string::npos;) {
        parts.push_back(rest.substr(0, at));
        rest = rest.substr(at + 1);
    }
    if (!rest.empty()) parts.push_back(rest);
    return parts;
}

int CUICListCtrl::GetListColumnWidth(int column) const {
    return column >= 0 && column < int(listColumns_.size()) ? listColumns_[column].width : 0;
}

std::string CUICListCtrl::GetListColumnTitle(int column) const {
    return column >= 0 && column < int(listColumns_.size()) ? listColumns_[column].title : std::string();
}

int CUICListCtrl::RowTop(int item) const { return HeaderHeight() + (item - topIndex_) * rowHeight_; }

bool CUICListCtrl::GetCellRect(int item, int column, int code, ui::Rect& rc) const {
    if (item < 0 || item >= int(items_.size()) || column < 0 || column >= int(listColumns_.size())) return false;
    int left = 0;
    for (int c = 0; c < column; ++c) left += listColumns_[c].width;
    rc = {left, RowTop(item), left + listColumns_[column].width, RowTop(item) + rowHeight_};
    if (column == 0) {
        // Column 0 answers with the item rectangle, cut at column 1.
        if (listColumns_.size() == 1) {
            int total = 0;
            for (const ListColumn& c : listColumns_) total += c.width;
            rc.right = total;
        }
        if (code == LVIR_LABEL) rc.left += 2;
    }
    return true;
}

std::pair<int, int> CUICListCtrl::HitTestCell(ui::Point pt) const {
    if (pt.y < HeaderHeight() || rowHeight_ <= 0) return {-1, -1};
    const int item = topIndex_ + (pt.y - HeaderHeight()) / rowHeight_;
    if (item < 0 || item >= int(items_.size())) return {-1, -1};
    for (int c = 0; c < int(listColumns_.size()); ++c) {
        ui::Rect rc;
        if (GetCellRect(item, c, LVIR_BOUNDS, rc) && rc.Contains(pt)) return {item, c};
    }
    return {-1, -1};
}

void CUICListCtrl::OnPaint() {
    // Rows added with redraw off: the bar catches up at the next paint.
    UpdateScrollBar();
    ui::PaintDc dc(this);
    const ui::Rect client = GetClientRect();
    dc.FillSolidRect(client, ui::Rgb(255, 255, 255));
    for (int item = topIndex_; item < int(items_.size()); ++item) {
        if (RowTop(item) >= client.bottom) break;
        // Each row's grid runs down the whole view: only the last row's stays
        // on top, so the rows before it leave theirs out.
        const bool last = item + 1 == int(items_.size()) || RowTop(item + 1) >= client.bottom;
        DrawItem(dc, item, item == selected_ ? ui::ODS_SELECTED : 0, last);
    }
}

void CUICListCtrl::DrawItem(ui::Dc& dc, int item, unsigned state, bool wholeGrid) {
    const ui::Rect client = GetClientRect();
    const ui::Pen grid(ui::PS_SOLID, 1, gridColor_);
    dc.SelectObject(grid);
    const bool checkable = IsRowCheckable(item);
    const int tag = GetRowTag(item);
    const ui::ColorRef rowBack = item % 2 == 0 ? ui::Rgb(255, 255, 255) : kOddRow;
    ui::Rect last{};
    bool any = false;
    // The cells' text height by underline, the only way their fonts differ.
    int textHeights[2] = {-1, -1};
    for (int i = 0; i < int(listColumns_.size()); ++i) {
        ui::Rect cell;
        if (!GetCellRect(item, i, LVIR_LABEL, cell)) continue;
        const std::string text = GetItemText(item, i);
        if (state & ui::ODS_SELECTED) {
            ui::Rect wide = cell;
            wide.left -= 4;
            dc.FillSolidRect(wide, kSelected);
            dc.SetTextColor(ui::GetSysColor(ui::COLOR_HIGHLIGHTTEXT));
        } else {
            dc.FillSolidRect(cell, rowBack);
            if (auto c = columnBack_.find(i); c != columnBack_.end()) dc.FillSolidRect(cell, c->second);
            if (auto c = cellBack_.find({i, item}); c != cellBack_.end()) dc.FillSolidRect(cell, c->second);
            dc.SetTextColor(textColor_);
        }
        unsigned format = 0;
        ui::LogFont lf = cellFont_;
        if (auto f = columnFormat_.find(i); f != columnFormat_.end()) {
            format = f->second.first;
            lf.lfUnderline = f->second.second ? 1 : 0;
        }
        if (auto c = columnText_.find(i); c != columnText_.end()) dc.SetTextColor(c->second);
        if (auto c = cellText_.find({i, item}); c != cellText_.end()) dc.SetTextColor(c->second);
        dc.SelectObject(ui::Font(lf));
        dc.SetBkMode(ui::TRANSPARENT);
        const int kind = GetVisibleColumnKind(i);
        ui::Rect textRect = cell;
        int& textHeight = textHeights[lf.lfUnderline ? 1 : 0];
        if (textHeight < 0) textHeight = dc.GetTextExtent("序").cy;
        textRect.top += (cell.Height() - textHeight) / 2;
        textRect.left += 2 + (kind == kListCheck || kind == kListRadio ? 12 : 0);
        if (kind != kListButtons) dc.DrawText(text, textRect, format | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
        if (kind == kListButtons && tag != -1) {
            int buttonState = 0;
            if (!shownRows_.empty() && item < int(shownRows_.size())) {
                std::string value;
                for (const ListCell& c : shownRows_[item].cells)
                    if (c.key == conditionKey_) {
                        value = c.value;
                        break;
                    }
                if (value != conditionValue_) buttonState = 2;
            }
            DrawButtonCell(dc, cell, buttonState, text, IsRowButtonDisabled(item));
        }
        if (checkable && tag != -1) {
            if (kind == kListCheck) DrawCheckBox(dc, cell, item);
            if (kind == kListRadio) DrawRadioButton(dc, cell, item);
        }
        dc.SelectObject(grid);
        // Each column's line along the row's top would start at the row's left:
        // the last column's, drawn after every cell, covers all of theirs.
        if (i > 0 && i + 1 == int(listColumns_.size())) {
            dc.MoveTo(0, cell.top);
            dc.LineTo(cell.right, cell.top);
        }
        // The first column's left edge lies outside the view.
        const int x = cell.left == 2 || cell.left == 4 ? -100 : cell.left;
        if (wholeGrid) {
            dc.MoveTo(x, 0);
            dc.LineTo(x, client.bottom);
        }
        last = cell;
        any = true;
    }
    if (!any) return;
    const int bottom = RowTop(item) + rowHeight_;
    dc.MoveTo(0, bottom);
    dc.LineTo(last.right, bottom);
    if (wholeGrid) {
        dc.MoveTo(last.right, 0);
        dc.LineTo(last.right, client.bottom);
    }
    if (bottom < client.bottom && rowHeight_ > 0) {
        // The empty part of the list shows an empty grid. Under a row drawn
        // later its lines fall on rows' bottoms, which those rows draw again;
        // only the last, held to the view's last pixel row, may lie elsewhere.
        const int rest = client.bottom - bottom;
        const int lines = (rest + rowHeight_ - 1) / rowHeight_;
        for (int k = wholeGrid ? 1 : lines; k <= lines; ++k) {
            const int y = std::min(bottom + k * rowHeight_, client.bottom - 1);
            dc.MoveTo(0, y);
            dc.LineTo(last.right, y);
        }
    }
}

void CUICListCtrl::DrawButtonCell(ui::Dc& dc, const ui::Rect& cell, int state, const std::string& text,
                                  bool firstDisabled) {
    const std::vector<std::string> parts = SplitButtonText(text);
    if (!bitmapsLoaded_) return;
    int x = cell.left + 5;
    for (const std::string& part : parts) {
        const ui::Font previous = dc.SelectObject(ui::Font(ButtonFont(cellFont_)));
        dc.SetBkMode(ui::TRANSPARENT);
        dc.SetTextColor(0);
        const ui::Size ext = dc.GetTextExtent(part.empty() ? std::string() : part);
        const int h = 2 * std::max(ext.cy, dc.GetTextExtent("序").cy) - 4;
        const ui::Rect button{x, cell.top + (cell.Height() - h) / 2, x + ext.cx + 16,
                              cell.top + (cell.Height() - h) / 2 + h};
        const bool disabled = state == 2 || (firstDisabled && &part == &parts.front());
        const ui::Image& picture = bitmaps_[disabled ? 2 : 0];
        if (!picture.IsNull()) dc.DrawImage(picture, button);
        dc.DrawText(part, button, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
        dc.SelectObject(previous);
        x += button.Width() + 10;
    }
}

int CUICListCtrl::HitTestButton(int row, int column, int x, int y) {
    ui::Rect cell;
    if (!GetCellRect(row, column, LVIR_BOUNDS, cell)) return 0;
    const std::string key = GetVisibleColumnKey(column);
    if (GetVisibleColumnKind(column) != kListButtons) return 0;
    const std::vector<std::string> parts = SplitButtonText(GetItemValue(row, key));
    ui::MemoryDc dc(1, 1);  // measures only
    dc.SelectObject(ui::Font(ButtonFont(cellFont_)));
    int left = cell.left + 2;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const ui::Size ext = dc.GetTextExtent(parts[i]);
        const int h = 2 * std::max(ext.cy, dc.GetTextExtent("序").cy) - 4;
        const ui::Rect button{left, cell.top + (cell.Height() - h) / 2, left + ext.cx + 16,
                              cell.top + (cell.Height() - h) / 2 + h};
        if (button.Contains({x, y})) return int(i) + 1;
        left += button.Width() + 10;
    }
    return 0;
}

void CUICListCtrl::SetTickImages(int untickedBitmap, int tickedBitmap) {
    tickImages_[0].LoadResource(untickedBitmap);
    tickImages_[1].LoadResource(tickedBitmap);
    Invalidate(true);
}

bool CUICListCtrl::DrawTickImage(ui::Dc& dc, const ui::Rect& cell, int row) {
    if (tickImages_[0].IsNull() || tickImages_[1].IsNull()) return false;
    const bool ticked = row >= 0 && row < int(shownRows_.size()) && shownRows_[row].ticked;
    const ui::Image& img = tickImages_[ticked ? 1 : 0];
    dc.DrawImage(img, 5, cell.top + (cell.Height() - img.GetHeight()) / 2);
    return true;
}

void CUICListCtrl::DrawCheckBox(ui::Dc& dc, const ui::Rect& cell, int row) {
    if (DrawTickImage(dc, cell, row)) return;
    const bool ticked = row >= 0 && row < int(shownRows_.size()) && shownRows_[row].ticked;
    const int top = cell.top + (cell.Height() - 13) / 2 + 1;
    const ui::Rect box{5, top, 18, top + 13};
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, kBoxPen));
    dc.SelectObject(ui::Brush(ui::Rgb(255, 255, 255)));
    dc.Rectangle(box);
    if (ticked) {
        dc.SelectObject(ui::Pen(ui::PS_SOLID, 2, kTick));
        dc.MoveTo(box.left + 4, box.top + 5);
        dc.LineTo(box.left + box.Width() / 2, box.top + box.Height() / 2 + 3);
        dc.LineTo(box.right - 1, box.top);
    }
}

void CUICListCtrl::DrawRadioButton(ui::Dc& dc, const ui::Rect& cell, int row) {
    if (DrawTickImage(dc, cell, row)) return;
    const bool ticked = row >= 0 && row < int(shownRows_.size()) && shownRows_[row].ticked;
    const int top = cell.top + (cell.Height() - 15) / 2 + 1;
    const int cx = 5 + 7;
    const int cy = top + 7;
    // Three round dots: black 15, white 13 and, when ticked, green 8.
    auto dot = [&](int d, ui::ColorRef c) {
        dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, c));
        dc.SelectObject(ui::Brush(c));
        dc.Ellipse(cx - d / 2, cy - d / 2, cx - d / 2 + d, cy - d / 2 + d);
    };
    dot(15, ui::Rgb(0, 0, 0));
    dot(13, ui::Rgb(255, 255, 255));
    if (ticked) dot(8, kTick);
}

void CUICListCtrl::ClickCheckCell(int item, int column, ui::Point pt) {
    ui::Rect cell;
    if (!GetCellRect(item, column, LVIR_BOUNDS, cell)) return;
    const int top = cell.top + (cell.Height() - 15) / 2 + 1;
    if (!ui::Rect{5, top, 20, top + 15}.Contains(pt)) return;
    if (item >= int(shownRows_.size())) return;
    const int kind = GetColumnKind(column);
    if (kind == kListCheck) {
        shownRows_[item].ticked = !shownRows_[item].ticked;
    } else if (kind == kListRadio && shownRows_[item].checkable) {
        for (ListRowRecord& r : shownRows_) r.ticked = false;
        shownRows_[item].ticked = true;
    }
    Invalidate(true);
}

void CUICListCtrl::OnLButtonDown(unsigned, ui::Point pt) {
    lastClick_ = pt;
    const auto [item, column] = HitTestCell(pt);
    if (item >= 0) {
        selected_ = item;
        const int kind = GetColumnKind(column);
        if (IsRowCheckable(item) && (kind == kListCheck || kind == kListRadio)) ClickCheckCell(item, column, pt);
        Invalidate(true);
    }
    Default();
    if (ui::Window* owner = frame_.GetParent()) ui::PostMessage(owner->GetSafeHwnd(), WM_NOTIFY, GetDlgCtrlID(), NM_CLICK);
}

void CUICListCtrl::OnLButtonDblClk(unsigned, ui::Point pt) {
    lastClick_ = pt;
    if (cellEdit_) {
        const auto [item, column] = HitTestCell(pt);
        if (item >= 0 && GetVisibleColumnKind(column) == kListText) {
            ui::Rect rc;
            GetCellRect(item, column, LVIR_BOUNDS, rc);
            rc.left += 1;
            rc.top += 1;
            editor_ = CInPlaceEdit::GetInstance();
            editor_->SetCell(item, column);
            constexpr std::uint32_t kEditStyle = ui::WS_CHILD | ui::WS_VISIBLE | 0x0040 | 0x0080 | 0x0100;
            if (editor_->Start(kEditStyle, rc, this, kEditorId, GetVisibleCellText(item, column)))
                editor_->SetReadOnly(true);
        }
    }
    Default();
    if (ui::Window* owner = frame_.GetParent())
        ui::PostMessage(owner->GetSafeHwnd(), WM_NOTIFY, GetDlgCtrlID(), NM_DBLCLK);
}

void CUICListCtrl::OnSize(unsigned, int cx, int) {
    Default();
    if (header_.IsWindow()) header_.Layout(cx);
    UpdateScrollBar();
    Invalidate(true);
}

void CUICListCtrl::OnKeyDown(unsigned vk, unsigned repeat, unsigned flags) {
    constexpr unsigned kPageUp = 0x21, kPageDown = 0x22, kHome = 0x24, kEnd = 0x23, kUp = 0x26, kDown = 0x28;
    const int page = GetVisibleRowCount();
    int next = selected_;
    switch (vk) {
        case kUp: next = selected_ - 1; break;
        case kDown: next = selected_ + 1; break;
        case kPageUp: next = selected_ - page; break;
        case kPageDown: next = selected_ + page; break;
        case kHome: next = 0; break;
        case kEnd: next = int(items_.size()) - 1; break;
        default: Window::OnKeyDown(vk, repeat, flags); return;
    }
    if (items_.empty()) return;
    selected_ = std::clamp(next, 0, int(items_.size()) - 1);
    if (selected_ < topIndex_) SetTopIndex(selected_);
    else if (selected_ >= topIndex_ + page) SetTopIndex(selected_ - page + 1);
    Invalidate(true);
}

// ---- scroll bar ----------------------------------------------------------------

ui::Rect CListScrollBar::ThumbRect() const {
    const ui::Rect rc = GetClientRect();
    const int total = std::max(1, list_->GetItemCount());
    const int page = list_->GetVisibleRowCount();
    const int h = std::max(12, rc.Height() * std::min(page, total) / total);
    const int range = std::max(1, total - page);
    const int top = (rc.Height() - h) * std::min(list_->GetTopIndex(), range) / range;
    return {1, top, rc.right - 1, top + h};
}

void CListScrollBar::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(232, 243, 241));
    dc.FillSolidRect(ThumbRect(), ui::Rgb(72, 198, 238));
}

void CListScrollBar::OnLButtonDown(unsigned, ui::Point pt) {
    const ui::Rect thumb = ThumbRect();
    const int page = list_->GetVisibleRowCount();
    if (thumb.Contains(pt)) {
        dragFrom_ = pt.y;
        dragTop_ = list_->GetTopIndex();
        SetCapture();
        return;
    }
    list_->SetTopIndex(list_->GetTopIndex() + (pt.y < thumb.top ? -page : page));
}

void CListScrollBar::OnMouseMove(unsigned, ui::Point pt) {
    if (dragFrom_ < 0) return;
    const ui::Rect rc = GetClientRect();
    const int track = std::max(1, rc.Height() - ThumbRect().Height());
    const int range = std::max(1, list_->GetItemCount() - list_->GetVisibleRowCount());
    list_->SetTopIndex(dragTop_ + (pt.y - dragFrom_) * range / track);
}

void CListScrollBar::OnLButtonUp(unsigned, ui::Point) {
    if (dragFrom_ >= 0) ui::ReleaseCapture();
    dragFrom_ = -1;
}

void CUICListCtrl::OnShowWindow(bool show, unsigned) {
    Default();
    // A hiding page hides the frame before the list: hiding it here as well
    // would keep the list away when the page shows again.
    if (!show && !frame_.IsWindowVisible()) return;
    frame_.ShowWindow(show ? ui::SW_SHOW : ui::SW_HIDE);
}
