// The model side of the paged list: columns, pending cells, rows, the display
// map and what the list view shows.
#include "widgets/ui_list_ctrl.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/debug_out.h"
#include "platform/ui/dc.h"
#include "platform/ui/wheel.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;

namespace {

constexpr const char* kRowNumberKey = "ORDERXH";
constexpr const char* kCheckKey = "CHECKSELECT";

const ListCell* FindCell(const std::vector<ListCell>& cells, const std::string& key) {
    for (const ListCell& c : cells)
        if (c.key == key) return &c;
    return nullptr;
}

ListCell* FindCell(std::vector<ListCell>& cells, const std::string& key) {
    return const_cast<ListCell*>(FindCell(std::as_const(cells), key));
}

}  // namespace

CUICListCtrl::CUICListCtrl() {
    cellFont_.lfHeight = 12;
    cellFont_.SetFaceName("宋体");
}

CUICListCtrl::~CUICListCtrl() {
    if (editor_ && CInPlaceEdit::HasInstance() && editor_->IsWindow()) editor_->DestroyWindow();
    // The list's window goes before the frame it sits in.
    DestroyWindow();
}

bool CUICListCtrl::Create(ui::Window* parent, const ui::Rect& rect, int id) {
    const std::uint32_t style = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP;
    if (!frame_.Create(parent, rect, 0x50010000, style)) return false;
    frame_.ShowWindow(ui::SW_SHOW);
    frame_.m_nHeight = rect.Height() - 2;
    if (!Window::Create("", style, {1, 1, rect.Width() - 1, rect.Height() - 1}, &frame_, id)) return false;
    if (!header_.Create(this, headerHeight_)) return false;
    header_.SetCheckAllCallback(&CUICListCtrl::OnHeaderCheckAll, this);
    header_.SetListWnd(GetSafeHwnd());
    header_.Layout(rect.Width() - 2);
    ui::EnableMouseWheel(this);
    scroll_ = std::make_unique<CListScrollBar>(this);
    scroll_->Create("", ui::WS_CHILD, {0, 0, CListScrollBar::kWidth, 10}, this, 0);
    UpdateScrollBar();
    return true;
}

int CUICListCtrl::GetVisibleRowCount() const {
    if (rowHeight_ <= 0) return 0;
    return std::max(1, (GetClientRect().Height() - HeaderHeight()) / rowHeight_);
}

void CUICListCtrl::UpdateScrollBar() {
    if (!scroll_ || !scroll_->IsWindow()) return;
    const ui::Rect rc = GetClientRect();
    const bool needed = int(items_.size()) > GetVisibleRowCount();
    if (needed) {
        scroll_->MoveWindow(rc.right - CListScrollBar::kWidth, HeaderHeight(), CListScrollBar::kWidth,
                            std::max(1, rc.Height() - HeaderHeight()), true);
        scroll_->Invalidate(true);
    }
    if (needed != scroll_->IsWindowVisible()) scroll_->ShowWindow(needed ? ui::SW_SHOW : ui::SW_HIDE);
}

void CUICListCtrl::SetHeaderHeight(int height) {
    headerHeight_ = height;
    header_.SetHeight(height);
    if (header_.IsWindow()) header_.Layout(GetClientRect().Width());
    Invalidate(true);
}

int CUICListCtrl::HeaderHeight() const { return header_.IsWindow() ? header_.GetHeight() : headerHeight_; }

void CUICListCtrl::SetRowHeight(int height) {
    // The item height the list asks for again (reflected WM_MEASUREITEM).
    if (height > 0) rowHeight_ = height;
    Invalidate(true);
}

void CUICListCtrl::SetColors(int normalBitmap, int secondBitmap, int conditionBitmap) {
    bitmaps_[0].LoadResource(normalBitmap);
    bitmaps_[1].LoadResource(secondBitmap);
    bitmaps_[2].LoadResource(conditionBitmap);
    bitmapsLoaded_ = true;
}

void CUICListCtrl::SetRowCondition(const std::string& key, const std::string& value, int number) {
    conditionKey_ = key;
    conditionValue_ = value;
    conditionNumber_ = number;
}

void CUICListCtrl::AddColumn(const std::string& key, const std::string& title, int width, int kind, bool visible,
                             bool withRowNumber) {
    if (withRowNumber) {
        const bool has = std::any_of(columns_.begin(), columns_.end(),
                                     [](const ListColumnRecord& c) { return c.key == kRowNumberKey; });
        if (!has) columns_.insert(columns_.begin(), ListColumnRecord{kRowNumberKey, "序号", kListText, true, 40});
    }
    columns_.push_back(ListColumnRecord{key, title, kind, visible, width});
}

void CUICListCtrl::InsertHeaderColumn(int position, const std::string& title, int alignment, int width) {
    // Titles and alignments are appended in insertion order, whatever the position.
    header_.AddTitle(title, alignment == 0 ? '0' : alignment == 2 ? '1' : alignment == 1 ? '2' : '1');
    position = std::clamp(position, 0, int(listColumns_.size()));
    listColumns_.insert(listColumns_.begin() + position, ListColumn{title, alignment, width});
    for (auto& item : items_) item.insert(item.begin() + std::min(position, int(item.size())), std::string());
    header_.Invalidate(true);
}

void CUICListCtrl::ApplyColumns() {
    for (std::size_t p = 0; p < columns_.size(); ++p)
        if (columns_[p].visible) InsertHeaderColumn(int(p), columns_[p].title, 0, columns_[p].width);
    for (const ListColumnRecord& c : columns_) SetPendingValue(c.key, "");
    AddRow(-1, true);
}

void CUICListCtrl::EnableCheckColumn(bool enable, int mode) {
    if (enable) {
        columns_.insert(columns_.begin(), ListColumnRecord{kCheckKey, "", mode, true, 28});
        if (!listColumns_.empty()) InsertHeaderColumn(0, "", 0, 28);
    }
    header_.ShowCheckBox(enable && mode != kListRadio);
}

void CUICListCtrl::SetListRect(int x, int y, int width, int height) {
    frame_.MoveWindow(x, y, width, height, true);
    MoveWindow(1, 1, width - 2, height - 2, true);
    frame_.m_nHeight = height;
}

void CUICListCtrl::AddValueText(const std::string& key, const std::string& value, const std::string& text) {
    displayMap_.push_back(DisplayMapEntry{key, value, text});
}

void CUICListCtrl::SetPendingValue(const std::string& key, const std::string& value) {
    for (ListCell& c : pending_)
        if (c.key == key) {
            c.value = value;
            return;
        }
    pending_.push_back(ListCell{key, value});
}

void CUICListCtrl::AddRow(int tag, bool checkable) {
    addRow(pending_, tag, checkable, false);
    pending_.clear();
}

bool CUICListCtrl::columnKeysDistinct() const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        for (std::size_t j = i + 1; j < columns_.size(); ++j)
            if (columns_[i].key == columns_[j].key) return false;
    return true;
}

void CUICListCtrl::AddRows(std::vector<std::vector<ListCell>> rows, int tag, bool checkable) {
    const bool redraw = redrawOnInsert_;
    redrawOnInsert_ = false;
    shownRows_.reserve(shownRows_.size() + rows.size());
    fullRows_.reserve(fullRows_.size() + rows.size());
    items_.reserve(items_.size() + rows.size());
    // A cell moved out would be missing for a second column of the same key.
    const bool take = columnKeysDistinct();
    for (std::vector<ListCell>& cells : rows) addRow(cells, tag, checkable, take);
    redrawOnInsert_ = redraw;
    if (redraw && !rows.empty()) {
        Invalidate(true);
        UpdateScrollBar();
    }
}

void CUICListCtrl::addRow(std::vector<ListCell>& cells, int tag, bool checkable, bool take) {
    if (tag >= 0 && shownRows_.size() == 1 && shownRows_[0].tag == -1) {
        items_.clear();
        shownRows_.clear();
        fullRows_.clear();
        selected_ = -1;
    }
    ListRowRecord row;
    row.cells.reserve(columns_.size());
    for (const ListColumnRecord& c : columns_)
        if (ListCell* cell = FindCell(cells, c.key)) row.cells.push_back(take ? std::move(*cell) : *cell);
    row.checkable = checkable;
    row.tag = tag;
    fullRows_.push_back(row);
    shownRows_.push_back(std::move(row));
    // The row holds each column's cell as the given ones' first of its key.
    if (rowLimit_ == 0 || int(shownRows_.size()) < rowLimit_) InsertRowItems(take ? shownRows_.back().cells : cells);
}

void CUICListCtrl::InsertRowItems(const std::vector<ListCell>& cells) {
    std::vector<std::string> item(listColumns_.size());
    int column = -1;
    for (const ListColumnRecord& c : columns_) {
        if (!c.visible) continue;
        ++column;
        const ListCell* cell = FindCell(cells, c.key);
        if (!cell || column >= int(item.size())) continue;
        const std::string* text = &cell->value;
        for (const DisplayMapEntry& e : displayMap_)
            if (e.key == c.key && e.value == cell->value) {
                text = &e.text;
                break;
            }
        item[column] = *text;
    }
    items_.push_back(std::move(item));
    if (redrawOnInsert_) {
        Invalidate(true);
        UpdateScrollBar();
    }
}

bool CUICListCtrl::DeleteAllRows() {
    shownRows_.clear();
    fullRows_.clear();
    items_.clear();
    selected_ = -1;
    topIndex_ = 0;
    header_.SetCheckAll(false);
    for (const ListColumnRecord& c : columns_) SetPendingValue(c.key, "");
    AddRow(-1, true);
    return true;
}

int CUICListCtrl::DeleteRow(int n) {
    if (shownRows_.size() == 1) {
        DeleteAllRows();
        return 1;
    }
    if (n < 0 || n >= int(shownRows_.size())) return 0;
    shownRows_.erase(shownRows_.begin() + n);
    if (n >= int(items_.size())) return 0;
    items_.erase(items_.begin() + n);
    if (selected_ == n) selected_ = -1;
    Invalidate(true);
    return 1;
}

int CUICListCtrl::GetRowCount() const {
    if (shownRows_.size() == 1 && shownRows_[0].tag == -1) return 0;
    return int(shownRows_.size());
}

std::string CUICListCtrl::GetItemValue(int row, const std::string& key) const {
    if (row < 0 || row >= int(shownRows_.size())) return {};
    const ListCell* c = FindCell(shownRows_[row].cells, key);
    return c ? c->value : std::string();
}

bool CUICListCtrl::SetItemValue(int row, const std::string& key, const std::string& value,
                                const std::string& text) {
    if (row < 0 || row >= int(shownRows_.size())) return false;
    const std::string shown = text.empty() ? value : text;
    bool found = false;
    for (ListCell& c : shownRows_[row].cells)
        if (c.key == key) {
            c.value = value;
            found = true;
            break;
        }
    int column = -1;
    for (const ListColumnRecord& c : columns_) {
        if (!c.visible) continue;
        ++column;
        if (c.key == key) {
            if (row < int(items_.size()) && column < int(items_[row].size())) items_[row][column] = shown;
            break;
        }
    }
    Invalidate(true);
    return found;
}

void CUICListCtrl::SetColumnFormat(int column, unsigned format, bool underline) {
    columnFormat_[column] = {format, underline};
    Invalidate(true);
}

void CUICListCtrl::SetColumnTextColor(int column, ui::ColorRef color) {
    columnText_[column] = color;
    Invalidate(true);
}

void CUICListCtrl::SetStoredValue(int row, const std::string& key, const std::string& value) {
    if (row < 0 || row >= int(shownRows_.size())) return;
    for (ListCell& c : shownRows_[row].cells)
        if (c.key == key) {
            c.value = value;
            return;
        }
}

void CUICListCtrl::DisableRowButton(int row) {
    if (!IsRowButtonDisabled(row)) disabledButtons_.push_back(row);
    Invalidate(true);
}

bool CUICListCtrl::IsRowButtonDisabled(int row) const {
    return std::find(disabledButtons_.begin(), disabledButtons_.end(), row) != disabledButtons_.end();
}

bool CUICListCtrl::GetCheck(int row) const {
    if (row < 0 || row >= int(shownRows_.size())) return false;
    return shownRows_[row].checkable && shownRows_[row].ticked;
}

void CUICListCtrl::SetCheck(int row, bool ticked) {
    if (row < 0 || row >= int(shownRows_.size())) return;
    shownRows_[row].ticked = ticked;
    Invalidate(true);
}

void CUICListCtrl::SetAllChecks(bool ticked) {
    for (ListRowRecord& r : shownRows_) r.ticked = ticked;
    Invalidate(true);
}

void CUICListCtrl::OnHeaderCheckAll(void* context, bool ticked) {
    static_cast<CUICListCtrl*>(context)->SetAllChecks(ticked);
}

void CUICListCtrl::SetVisibleColumns(const std::vector<std::string>& keys) {
    const int shown = int(listColumns_.size());
    for (ListColumnRecord& c : columns_)
        if (c.key != kRowNumberKey && c.key != kCheckKey) c.visible = false;
    for (const std::string& k : keys)
        for (ListColumnRecord& c : columns_)
            if (c.key == k) {
                c.visible = true;
                break;
            }
    listColumns_.erase(listColumns_.begin(), listColumns_.begin() + std::min(shown, int(listColumns_.size())));
    items_.clear();
    selected_ = -1;
    for (std::size_t p = 0; p < columns_.size(); ++p)
        if (columns_[p].visible) {
            InsertHeaderColumn(int(p), columns_[p].title, 0, columns_[p].width);
            DebugOutLine(columns_[p].title);
        }
    for (const ListRowRecord& r : shownRows_) InsertRowItems(r.cells);
}

std::string CUICListCtrl::GetPageText() const {
    char text[96];
    const int total = int(fullRows_.size());
    if (rowLimit_ == 0) {
        std::snprintf(text, sizeof text, "第 1 页  共 1 页 | 共 %d 条", total);
    } else {
        const int pages = total / rowLimit_ + (total % rowLimit_ ? 1 : 0);
        std::snprintf(text, sizeof text, "第 %d 页  共 %d 页 | 共 %d 条", currentPage_, pages, total);
    }
    return text;
}

int CUICListCtrl::GetColumnKind(int position) const {
    if (position < 0 || position >= int(columns_.size())) return -1;
    return columns_[position].kind;
}

int CUICListCtrl::GetVisibleColumnKind(int n) const {
    int i = -1;
    for (const ListColumnRecord& c : columns_)
        if (c.visible && ++i == n) return c.kind;
    return 0;
}

std::string CUICListCtrl::GetVisibleColumnKey(int n) const {
    int i = -1;
    for (const ListColumnRecord& c : columns_)
        if (c.visible && ++i == n) return c.key;
    return "NULL";
}

std::string CUICListCtrl::GetVisibleCellText(int row, int n) const { return GetItemValue(row, GetVisibleColumnKey(n)); }

bool CUICListCtrl::IsRowCheckable(int n) const {
    return n >= 0 && n < int(fullRows_.size()) && fullRows_[n].checkable;
}

int CUICListCtrl::GetRowTag(int n) const { return n >= 0 && n < int(fullRows_.size()) ? fullRows_[n].tag : -1; }

std::string CUICListCtrl::GetItemText(int item, int column) const {
    if (item < 0 || item >= int(items_.size()) || column < 0 || column >= int(items_[item].size())) return {};
    return items_[item][column].substr(0, 256);
}

void CUICListCtrl::SetTopIndex(int top) {
    topIndex_ = std::clamp(top, 0, std::max(0, int(items_.size()) - GetVisibleRowCount()));
    Invalidate(true);
    UpdateScrollBar();
}

ui::LResult CUICListCtrl::WindowProc(const ui::Message& msg) {
    if (msg.id == WM_LIST_HEADERLAYOUT) return 0;
    if (msg.id == ui::WM_MOUSEWHEEL) {
        // Three rows per notch, as the system's lists scroll.
        const int delta = std::int16_t(ui::HiWord(msg.wParam));
        SetTopIndex(topIndex_ - delta * 3 / ui::WHEEL_DELTA);
        return 0;
    }
    if (msg.id == WM_NOTIFY && msg.lParam == LVN_ENDLABELEDIT) {
        lastEditText_ = msg.text;
        return 0;
    }
    return Window::WindowProc(msg);
}
