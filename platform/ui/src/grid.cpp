/*
 * Keeps a table of text cells, paints it with fixed rows and columns, and handles selection,
 * scrolling, check boxes and editing in place. Setters change the stored cells and call Redraw,
 * which only invalidates the window; OnPaint later draws everything from the stored state.
 * Painting, hit testing and editor placement share the same row and column geometry, so a change
 * to one must fit the others. Clicks are remembered as a cell and posted to the parent as
 * notifications, while edits are reported through the callbacks in editEvents_. One cell at a time
 * can be open, with a child edit box laid over it.
 */
#include "platform/ui/grid.h"
#include "platform/ui/wheel.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"

namespace platform::ui {

namespace {
constexpr int kDefaultWidth = 80;
constexpr ColorRef kSelected = Rgb(204, 232, 255);
}  // namespace

// The edit box of an open cell: its characters go past the grid's key
// press first; Enter ends the edit with the text, Esc without it.
class GridCellEdit : public Edit {
public:
    explicit GridCellEdit(Grid& grid) : grid_(grid) {}
    LResult WindowProc(const Message& msg) override {
        if (msg.id == WM_KEYDOWN && msg.wParam == 0x1B) {
            grid_.CancelEdit();
            return 0;
        }
        // Losing the focus keeps the text, as Enter does; only Esc drops it.
        if (msg.id == WM_KILLFOCUS && grid_.IsEditing()) {
            grid_.CommitEdit();
            return 0;
        }
        if (msg.id != WM_CHAR) return Edit::WindowProc(msg);
        unsigned key = unsigned(msg.wParam);
        // The callback may change the key, so the typed value is kept for comparison. A key set to
        // 0 is swallowed, and one set to 0x0D commits like Enter.
        const unsigned typed = key;
        if (grid_.editEvents_.keyPress) grid_.editEvents_.keyPress(grid_.editCell_.row, grid_.editCell_.col, key);
        if (key == 0) return 0;
        if (key == 0x0D) {
            grid_.CommitEdit();
            return 0;
        }
        if (key == typed) return Edit::WindowProc(msg);
        // A replaced key goes in as text, since the message still carries the old one: if the
        // callback turns 'a' into 'A', "A" is inserted at the selection.
        ReplaceSel(std::string(1, char(key)));
        return 0;
    }

private:
    Grid& grid_;
};

Grid::Grid() {
    font_.lfHeight = 12;
    font_.lfWeight = FW_NORMAL;
    font_.SetFaceName("宋体");
}

Grid::~Grid() = default;

// Opens the edit box over a body cell. Returns false when an edit is already open, the cell is in
// a fixed row or outside the table, the window is not made, or beforeEdit cancels.
bool Grid::StartEdit(int row, int col) {
    if (editor_ || row < fixedRows_ || !At(row, col) || !IsWindow()) return false;
    bool cancel = false;
    if (editEvents_.beforeEdit) editEvents_.beforeEdit(row, col, cancel);
    Rect rc;
    // The rectangle is taken after beforeEdit has run, so changes that the callback makes to the
    // layout are counted.
    if (cancel || !GetCellRect(row, col, rc)) return false;
    editCell_ = {row, col};
    auto editor = std::make_unique<GridCellEdit>(*this);
    if (!editor->Create(GetTextMatrix(row, col), WS_CHILD | WS_VISIBLE, rc, this, 1)) return false;
    // Stored only once its window exists, so a failed creation leaves no edit open.
    editor_ = std::move(editor);
    // The whole text is selected, so typing replaces it.
    editor_->SetSel(0, -1);
    editor_->SetFocus();
    return true;
}

void Grid::CommitEdit() {
    if (!editor_) return;
    // Copied, because editCell_ is reset before afterEdit needs the position.
    const Cell cell = editCell_;
    SetTextMatrix(cell.row, cell.col, editor_->GetWindowText());
    // Closed before the owner hears of it: its handler may open a message box.
    std::unique_ptr<Edit> closing = std::move(editor_);
    // editor_ is already empty here, so a focus loss caused by the destruction finds nothing to
    // commit a second time.
    closing->DestroyWindow();
    editCell_ = {};
    if (editEvents_.afterEdit) editEvents_.afterEdit(cell.row, cell.col);
}

// Closes in the same order as CommitEdit but leaves the cell's text as it was.
void Grid::CancelEdit() {
    if (!editor_) return;
    const Cell cell = editCell_;
    std::unique_ptr<Edit> closing = std::move(editor_);
    closing->DestroyWindow();
    editCell_ = {};
    if (editEvents_.cancelEdit) editEvents_.cancelEdit(cell.row, cell.col);
}

bool Grid::Create(const Rect& rect, Window* parent, int id, std::uint32_t style) {
    if (!Window::Create("", style, rect, parent, id)) return false;
    EnableMouseWheel(this);
    return true;
}

void Grid::SetRows(int rows) {
    // Only added rows are filled with empty cells; the remaining ones keep their contents. Every
    // row must have cols_ cells, which At relies on.
    cells_.resize(std::size_t(std::max(0, rows)), std::vector<CellData>(std::size_t(cols_)));
    if (selectedRow_ >= rows) selectedRow_ = -1;
    Redraw();
}

void Grid::SetCols(int cols) {
    // The per-column vectors grow and shrink together with each row's cells, so one range check
    // against cols_ covers them all. New columns are shown, left aligned and of default width.
    cols_ = std::max(0, cols);
    for (auto& row : cells_) row.resize(std::size_t(cols_));
    widths_.resize(std::size_t(cols_), kDefaultWidth);
    hidden_.resize(std::size_t(cols_), false);
    align_.resize(std::size_t(cols_), DT_LEFT);
    Redraw();
}

void Grid::SetColWidth(int col, int width) {
    if (col < 0 || col >= cols_) return;
    widths_[std::size_t(col)] = std::max(0, width);
    Redraw();
}

int Grid::GetColWidth(int col) const {
    return col >= 0 && col < cols_ ? widths_[std::size_t(col)] : 0;
}

void Grid::SetColHidden(int col, bool hidden) {
    if (col < 0 || col >= cols_ || hidden_[std::size_t(col)] == hidden) return;
    hidden_[std::size_t(col)] = hidden;
    Redraw();
}

bool Grid::GetColHidden(int col) const { return col >= 0 && col < cols_ && hidden_[std::size_t(col)]; }

// Does no range check, so callers must pass a valid column. A hidden column keeps its set width
// and gets it back when shown.
int Grid::ShownWidth(int col) const { return hidden_[std::size_t(col)] ? 0 : widths_[std::size_t(col)]; }

void Grid::SetRowHeight(int height) {
    // At least 1, because the row height is a divisor in hit testing and in counting visible rows.
    rowHeight_ = std::max(1, height);
    Redraw();
}

void Grid::SetColAlignment(int col, unsigned format) {
    if (col < 0 || col >= cols_) return;
    align_[std::size_t(col)] = format;
    Redraw();
}

const Grid::CellData* Grid::At(int row, int col) const {
    if (row < 0 || row >= GetRows() || col < 0 || col >= cols_) return nullptr;
    return &cells_[std::size_t(row)][std::size_t(col)];
}

Grid::CellData* Grid::At(int row, int col) {
    // Reuses the range check of the const version; casting const away is allowed because this
    // object is not const here.
    return const_cast<CellData*>(static_cast<const Grid*>(this)->At(row, col));
}

void Grid::SetTextMatrix(int row, int col, const std::string& text) {
    if (CellData* c = At(row, col)) {
        c->text = text;
        Redraw();
    }
}

std::string Grid::GetTextMatrix(int row, int col) const {
    const CellData* c = At(row, col);
    return c ? c->text : std::string();
}

void Grid::SetCellCheckBox(int row, int col, bool hasBox) {
    if (CellData* c = At(row, col)) {
        c->hasBox = hasBox;
        // The tick goes with the box, so a box added again later starts unticked.
        if (!hasBox) c->checked = false;
        Redraw();
    }
}

bool Grid::HasCellCheckBox(int row, int col) const {
    const CellData* c = At(row, col);
    return c && c->hasBox;
}

void Grid::SetCellChecked(int row, int col, bool checked) {
    CellData* c = At(row, col);
    // A cell without a box cannot be ticked.
    if (!c || !c->hasBox) return;
    c->checked = checked;
    Redraw();
}

bool Grid::GetCellChecked(int row, int col) const {
    const CellData* c = At(row, col);
    return c && c->hasBox && c->checked;
}

void Grid::SetCellTextColor(int row, int col, ColorRef color) {
    if (CellData* c = At(row, col)) {
        c->hasColor = true;
        c->color = color;
        Redraw();
    }
}

void Grid::SetCellBackColor(int row, int col, ColorRef color) {
    if (CellData* c = At(row, col)) {
        c->hasBack = true;
        c->back = color;
        Redraw();
    }
}

void Grid::SetCellBold(int row, int col, bool bold) {
    if (CellData* c = At(row, col)) {
        c->bold = bold;
        Redraw();
    }
}

void Grid::SetMergeRow(int row, bool merge) {
    if (row < 0) return;
    // The flags are kept apart from the rows, so a row can be marked before it exists, and SetRows
    // does not clear its mark.
    if (std::size_t(row) >= mergedRows_.size()) mergedRows_.resize(std::size_t(row) + 1, false);
    mergedRows_[std::size_t(row)] = merge;
    Redraw();
}

bool Grid::GetMergeRow(int row) const {
    return row >= 0 && std::size_t(row) < mergedRows_.size() && mergedRows_[std::size_t(row)];
}

// Finds the run of neighbouring cells with equal text around a column. In a merged row "A", "A",
// "B", column 1 gives 0 to 1. Empty neighbours merge as well, and without merging the range is the
// column itself.
void Grid::GetMergedRange(int row, int col, int& first, int& last) const {
    first = last = col;
    const CellData* c = At(row, col);
    if (!c || !GetMergeRow(row)) return;
    auto same = [&](int other) {
        const CellData* o = At(row, other);
        return o && o->text == c->text;
    };
    while (first > 0 && same(first - 1)) --first;
    while (last + 1 < cols_ && same(last + 1)) ++last;
}

int Grid::FindColumn(const std::string& headerText) const {
    // The header is row 0, whatever the number of fixed rows. The first exact match wins, hidden
    // columns included.
    if (cells_.empty()) return -1;
    for (int col = 0; col < cols_; ++col)
        if (cells_[0][std::size_t(col)].text == headerText) return col;
    return -1;
}

void Grid::SetSelectedRow(int row) {
    // A fixed row or a row outside the table clears the selection.
    selectedRow_ = row >= fixedRows_ && row < GetRows() ? row : -1;
    if (selectedRow_ >= 0) {
        // Scrolls just far enough to show the row: with top row 1 and 10 rows shown, selecting row
        // 15 moves the top to 15 - 10 + 1 = 6.
        const int top = GetTopRow(), shown = std::max(1, VisibleBodyRows());
        if (selectedRow_ < top) SetTopRow(selectedRow_);
        else if (selectedRow_ >= top + shown) SetTopRow(selectedRow_ - shown + 1);
    }
    Redraw();
}

int Grid::VisibleBodyRows() const {
    // Without a window there is no height to measure, so all rows count as visible and the top row
    // stays at the first body row.
    if (rowHeight_ <= 0 || !IsWindow()) return GetRows();
    return GetClientRect().Height() / rowHeight_ - fixedRows_;
}

int Grid::GetTopRow() const {
    // Never further than the rows there are now let it be.
    const int last = std::max(fixedRows_, GetRows() - std::max(1, VisibleBodyRows()));
    return std::clamp(topRow_, fixedRows_, last);
}

void Grid::SetTopRow(int row) {
    topRow_ = row;
    // Stores the clamped value, so that scrolling past an end does not build up an offset to be
    // scrolled back first.
    topRow_ = GetTopRow();
    Redraw();
}

int Grid::RowTop(int row) const {
    // Body rows are placed below the fixed ones, counted from the top row: with 1 fixed row, top
    // row 5 and height 20, row 7 starts at (1 + 7 - 5) * 20 = 60.
    return row < fixedRows_ ? row * rowHeight_ : (fixedRows_ + row - GetTopRow()) * rowHeight_;
}

LResult Grid::WindowProc(const Message& msg) {
    if (msg.id == WM_MOUSEWHEEL) {
        // The high word is signed. Read as 16 bits, 0xFF88 is -120, one notch down, and moves the
        // top row 3 further.
        const int delta = static_cast<std::int16_t>((msg.wParam >> 16) & 0xFFFF);
        SetTopRow(GetTopRow() - 3 * delta / WHEEL_DELTA);
        return 0;
    }
    return Window::WindowProc(msg);
}

void Grid::SetRedraw(bool redraw) {
    // Changes made while redrawing is off invalidate nothing, so switching it on again repaints
    // once for all of them.
    const bool resumed = redraw && !redraw_;
    redraw_ = redraw;
    if (resumed) Redraw();
}

void Grid::Redraw() {
    // No background erase is needed, since OnPaint fills the whole client area.
    if (redraw_ && IsWindow()) Invalidate(false);
}

bool Grid::GetCellRect(int row, int col, Rect& rc) const {
    if (!At(row, col)) return false;
    int left = 0;
    for (int c = 0; c < col; ++c) left += ShownWidth(c);
    rc = Rect{left, RowTop(row), left + ShownWidth(col), RowTop(row) + rowHeight_};
    return true;
}

Grid::Cell Grid::HitTest(Point pt) const {
    if (pt.x < 0 || pt.y < 0 || rowHeight_ <= 0) return {};
    const int line = pt.y / rowHeight_;
    const int row = line < fixedRows_ ? line : line - fixedRows_ + GetTopRow();
    if (row >= GetRows()) return {};
    int left = 0;
    for (int col = 0; col < cols_; ++col) {
        const int right = left + ShownWidth(col);
        // A hidden column has no width, so its right edge equals its left and no point falls into
        // it.
        if (pt.x < right) return {row, col};
        left = right;
    }
    return {};
}

Rect Grid::CheckBoxRect(const Rect& cell) {
    // The box is 13 by 13, 4 from the left edge and centred in height: in a row of height 20 it
    // starts (20 - 13) / 2 = 3 below the top.
    const int top = cell.top + (cell.Height() - 13) / 2;
    return Rect{cell.left + 4, top, cell.left + 17, top + 13};
}

void Grid::OnLButtonDown(unsigned, Point pt) {
    Default();
    // Taking the focus also ends an open cell edit, because the edit box commits when it loses the
    // focus.
    if (focusOnClick_) SetFocus();
    // The notification carries only the control's id and a code; the cell it concerns is kept in
    // click_.
    click_ = HitTest(pt);
    if (click_.row < 0) return;
    if (click_.row >= fixedRows_) SetSelectedRow(click_.row);
    Rect cell;
    CellData* c = At(click_.row, click_.col);
    if (checksFollowClicks_ && c && c->hasBox && GetCellRect(click_.row, click_.col, cell) && CheckBoxRect(cell).Contains(pt)) {
        c->checked = !c->checked;
        Redraw();
    }
    // Posted and not sent, so the parent hears of the click after selection and tick have been
    // updated.
    if (Hwnd parent = GetParentHwnd()) ::platform::ui::PostMessage(parent, WM_NOTIFY, WParam(GetDlgCtrlID()), GRIDN_CLICK);
}

void Grid::OnLButtonDblClk(unsigned, Point pt) {
    Default();
    click_ = HitTest(pt);
    if (click_.row < 0) return;
    if (Hwnd parent = GetParentHwnd()) ::platform::ui::PostMessage(parent, WM_NOTIFY, WParam(GetDlgCtrlID()), GRIDN_DBLCLICK);
    // Editing by double click is on only when beforeEdit or afterEdit is set; the other callbacks
    // alone do not enable it.
    if (editEvents_.beforeEdit || editEvents_.afterEdit) (void)StartEdit(click_.row, click_.col);
}

void Grid::OnKeyDown(unsigned vk, unsigned repeat, unsigned flags) {
    constexpr unsigned kUp = 0x26, kDown = 0x28;
    const int rows = GetRows();
    if ((vk != kUp && vk != kDown) || rows <= fixedRows_) return Window::OnKeyDown(vk, repeat, flags);
    // With no row selected either arrow goes to the first body row; at the ends the selection
    // stays where it is.
    int row = selectedRow_ < fixedRows_ ? fixedRows_ : selectedRow_ + (vk == kUp ? -1 : 1);
    if (row < fixedRows_) row = fixedRows_;
    if (row >= rows) row = rows - 1;
    SetSelectedRow(row);
}

void Grid::OnPaint() {
    PaintDc dc(this);
    if (!redraw_) return;
    ++paints_;
    const Rect client = GetClientRect();
    dc.FillSolidRect(client, Rgb(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(Pen(PS_SOLID, 1, lineColor_));
    for (int row = 0; row < GetRows(); ++row) {
        // After the fixed rows the loop jumps straight to the first row scrolled into view.
        if (row == fixedRows_) row = std::max(row, GetTopRow());
        if (row >= fixedRows_ && RowTop(row) >= client.bottom) break;
        for (int col = 0; col < cols_; ++col) {
            Rect cell;
            GetCellRect(row, col, cell);
            if (cell.left >= client.right || cell.top >= client.bottom || hidden_[std::size_t(col)]) continue;
            if (row >= fixedRows_ && row < GetTopRow()) continue;  // scrolled away
            const CellData& c = cells_[std::size_t(row)][std::size_t(col)];
            int first = col, last = col;
            // Columns are visited from the left, so a merged run is drawn from its first shown
            // column, with that cell's colours and text.
            GetMergedRange(row, col, first, last);
            if (last > col) {
                Rect end;
                GetCellRect(row, last, end);
                cell.right = end.right;
                col = last;  // the merged cell is drawn once
            }
            // A merged run that begins in a fixed column counts as fixed over its whole width.
            const bool fixed = row < fixedRows_ || first < fixedCols_;
            // A cell's own back colour wins over the fixed colour, and both win over the
            // selection.
            if (c.hasBack) dc.FillSolidRect(cell, c.back);
            else if (fixed) dc.FillSolidRect(cell, fixedColor_);
            else if (row == selectedRow_) dc.FillSolidRect(cell, kSelected);
            dc.SelectObject(Brush::Hollow());
            // The extra unit brings the outline onto the next cell's edge, so neighbours share one
            // line.
            dc.Rectangle(cell.left, cell.top, cell.right + 1, cell.bottom + 1);
            Rect text = cell;
            text.Inflate(-3, 0);
            if (c.hasBox) {
                const Rect box = CheckBoxRect(cell);
                dc.SelectObject(Brush(Rgb(255, 255, 255)));
                dc.SelectObject(Pen(PS_SOLID, 1, Rgb(90, 90, 90)));
                dc.Rectangle(box);
                if (c.checked) {
                    dc.SelectObject(Pen(PS_SOLID, 2, Rgb(0, 128, 0)));
                    dc.MoveTo(box.left + 3, box.top + 6);
                    dc.LineTo(box.left + 6, box.top + 9);
                    dc.LineTo(box.right - 3, box.top + 3);
                }
                // The grid line pen is selected again, because the next cell's outline would
                // otherwise use the check box pen.
                dc.SelectObject(Pen(PS_SOLID, 1, lineColor_));
                text.left = box.right + 3;
            }
            LogFont font = font_;
            if (c.bold) font.lfWeight = FW_BOLD;
            dc.SelectObject(Font(font));
            dc.SetTextColor(c.hasColor ? c.color : Rgb(0, 0, 0));
            // Fixed rows are always centred; the column's alignment applies to body rows only.
            const unsigned align = row < fixedRows_ ? DT_CENTER : align_[std::size_t(col)];
            dc.DrawText(c.text, text, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
    }
}

}  // namespace platform::ui
