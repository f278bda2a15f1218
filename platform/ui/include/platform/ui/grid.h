#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/ui/gdi.h"
#include "platform/ui/types.h"
#include "platform/ui/window.h"

namespace platform::ui {

class Edit;

// Cell editing, as the flex grid's edit events: asked before a cell opens
// (set `cancel` to keep it shut), told each typed character (change `key`,
// or set it to 0 to drop it), told once the cell took the new text.
struct GridEditEvents {
    std::function<void(int row, int col, bool& cancel)> beforeEdit;
    std::function<void(int row, int col, unsigned& key)> keyPress;
    std::function<void(int row, int col)> afterEdit;
    // Told when Esc closed the editor without a change.
    std::function<void(int row, int col)> cancelEdit;
};

// The grid's click to its parent: WM_NOTIFY with the grid's id in wParam and
// this code in lParam; GetClickCell() gives the cell.
constexpr std::int64_t GRIDN_CLICK = -1100;
constexpr std::int64_t GRIDN_DBLCLICK = -1101;

// A grid of text cells in place of the flex-grid controls: rows and columns
// counted from 0, the first FixedRows rows a header drawn shaded, column
// widths and a row height in pixels, per-column alignment, cell check boxes,
// a selected row, and drawing that can be suspended while many cells change.
// Texts are GBK.
class PLATFORM_API Grid : public Window {
public:
    Grid();
    ~Grid() override;
    bool Create(const Rect& rect, Window* parent, int id, std::uint32_t style = WS_CHILD | WS_VISIBLE);

    void SetRows(int rows);
    void SetCols(int cols);
    int GetRows() const { return int(cells_.size()); }
    int GetCols() const { return cols_; }
    void SetFixedRows(int rows) { fixedRows_ = rows; Redraw(); }
    int GetFixedRows() const { return fixedRows_; }
    void SetColWidth(int col, int width);
    int GetColWidth(int col) const;
    // A hidden column keeps its width and cells but takes no room.
    void SetColHidden(int col, bool hidden);
    bool GetColHidden(int col) const;
    void SetRowHeight(int height);
    int GetRowHeight() const { return rowHeight_; }
    // DT_LEFT, DT_CENTER or DT_RIGHT for a column's cells.
    void SetColAlignment(int col, unsigned format);
    void SetFont(const LogFont& font) { font_ = font; Redraw(); }
    // Columns on the left drawn shaded as the header is (none by default).
    void SetFixedCols(int cols) { fixedCols_ = cols; Redraw(); }
    int GetFixedCols() const { return fixedCols_; }
    void SetGridColor(ColorRef color) { lineColor_ = color; Redraw(); }
    void SetFixedBackColor(ColorRef color) { fixedColor_ = color; Redraw(); }
    // In a merged row, neighbouring shown cells with equal texts draw as one
    // cell (the flex grid's free merging of a row).
    void SetMergeRow(int row, bool merge);
    bool GetMergeRow(int row) const;
    // The columns a cell's merged cell spans (the cell alone when not merged).
    void GetMergedRange(int row, int col, int& first, int& last) const;

    void SetTextMatrix(int row, int col, const std::string& text);
    std::string GetTextMatrix(int row, int col) const;
    // A check box in the cell (drawn before its text); its state.
    void SetCellCheckBox(int row, int col, bool hasBox);
    bool HasCellCheckBox(int row, int col) const;
    void SetCellChecked(int row, int col, bool checked);
    bool GetCellChecked(int row, int col) const;
    // Whether a click on a cell's box turns it (on by default); off, the
    // owner decides on the click it is told of.
    void SetChecksFollowClicks(bool follow) { checksFollowClicks_ = follow; }
    // Whether a click gives the grid the keyboard focus (off by default).
    void SetFocusOnClick(bool take) { focusOnClick_ = take; }
    void SetCellTextColor(int row, int col, ColorRef color);
    void SetCellBackColor(int row, int col, ColorRef color);
    void SetCellBold(int row, int col, bool bold);

    // The first column whose header (row 0) text equals `text`; -1 when none.
    int FindColumn(const std::string& headerText) const;

    // Selecting a row scrolls it into view.
    void SetSelectedRow(int row);
    int GetSelectedRow() const { return selectedRow_; }
    // The first row below the header that shows: rows that do not fit scroll
    // (the wheel, Up and Down, a selected row); the header stays.
    int GetTopRow() const;
    void SetTopRow(int row);

    // While suspended the grid does not repaint; resuming paints once.
    void SetRedraw(bool redraw);
    bool IsRedrawSuspended() const { return !redraw_; }
    int PaintCount() const { return paints_; }

    // A cell's rectangle in the grid's client coordinates; false outside it.
    bool GetCellRect(int row, int col, Rect& rc) const;
    // The cell under a client point, {-1, -1} outside the cells.
    struct Cell {
        int row = -1;
        int col = -1;
    };
    Cell HitTest(Point pt) const;
    // The cell of the last click or double click.
    Cell GetClickCell() const { return click_; }

    // With edit events set, a double click opens the cell in an edit box over
    // it: Enter (after its key press) or a focus loss puts the text into the
    // cell, Esc closes it unchanged.
    void SetEditEvents(GridEditEvents events) { editEvents_ = std::move(events); }
    bool StartEdit(int row, int col);
    bool IsEditing() const { return editor_ != nullptr; }
    Cell EditCell() const { return editCell_; }
    Edit* Editor() const { return editor_.get(); }
    void CommitEdit();
    void CancelEdit();

protected:
    void OnPaint() override;
    bool OnEraseBkgnd(Dc&) override { return true; }
    void OnLButtonDown(unsigned flags, Point pt) override;
    void OnLButtonDblClk(unsigned flags, Point pt) override;
    // Up and Down move the selected row within the rows below the header.
    void OnKeyDown(unsigned vk, unsigned repeat, unsigned flags) override;
    LResult WindowProc(const Message& msg) override;

private:
    struct CellData {
        std::string text;
        bool hasBox = false;
        bool checked = false;
        bool hasColor = false;
        ColorRef color = 0;
        bool hasBack = false;
        ColorRef back = 0;
        bool bold = false;
    };
    const CellData* At(int row, int col) const;
    CellData* At(int row, int col);
    void Redraw();
    static Rect CheckBoxRect(const Rect& cell);
    int ShownWidth(int col) const;

    std::vector<std::vector<CellData>> cells_;
    std::vector<int> widths_;
    std::vector<bool> hidden_;
    std::vector<unsigned> align_;
    int cols_ = 0;
    int fixedRows_ = 1;
    int fixedCols_ = 0;
    std::vector<bool> mergedRows_;
    ColorRef lineColor_ = Rgb(192, 192, 192);
    ColorRef fixedColor_ = Rgb(236, 236, 236);
    int rowHeight_ = 24;
    int selectedRow_ = -1;
    bool redraw_ = true;
    bool checksFollowClicks_ = true;
    bool focusOnClick_ = false;
    int topRow_ = 0;
    int VisibleBodyRows() const;
    // The row's top in client coordinates; rows scrolled away above are above 0.
    int RowTop(int row) const;
    int paints_ = 0;
    Cell click_;
    LogFont font_;
    GridEditEvents editEvents_;
    std::unique_ptr<Edit> editor_;
    Cell editCell_;
    friend class GridCellEdit;
};

}  // namespace platform::ui
