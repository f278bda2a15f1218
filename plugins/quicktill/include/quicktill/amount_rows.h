#pragma once

#include <string>
#include <vector>

// The amount entry and the amount rows of the quick cashier, without windows.

// The filter run on every change of the amount edit: the corrected text and
// the hint to show (empty when none).
struct AmountFilterResult {
    std::string text;
    std::string hint;
};
AmountFilterResult FilterAmount(const std::string& text);

// Why an amount cannot become a row (empty text when it can).
std::string CheckNewAmount(const std::string& text);

inline constexpr double kMaxAmount = 500000.0;
inline constexpr int kMaxRows = 50;
inline constexpr int kMaxQuantity = 9999;
inline constexpr int kNormalGridRows = 11;     // header included
inline constexpr int kMaximizedGridRows = 20;

// The amount grid's cells: a header row whose texts name the columns (roles
// are found by header text, never by position), data rows contiguous from
// row 1, empty rows after them.
class AmountRows {
public:
    AmountRows();

    int RowCount() const { return int(cells_.size()); }
    int ColumnCount() const { return int(cells_[0].size()); }
    const std::string& Cell(int row, int col) const { return cells_[row][col]; }
    std::string Cell(int row, const std::string& header) const;
    void SetCell(int row, const std::string& header, const std::string& text);
    int Column(const std::string& header) const;

    int NextRow() const { return nextRow_; }
    int Selected() const { return selected_; }
    void Select(int row);
    void MoveSelection(int delta);
    bool Full() const { return nextRow_ > kMaxRows; }

    // A new row with the amount ("%.2lf"), quantity 1; the new row is selected.
    void Add(double amount);
    // On the selected row; false when nothing changed (no row, 9999 or 1).
    bool Increase();
    bool Decrease();
    // Removes the selected data row and renumbers; false when it is empty.
    bool DeleteSelected();
    void Reset();
    double Total() const;
    // The grid's least height for the window state: empty rows are added
    // (maximised) or trailing empty rows removed (restored).
    void SetMaximized(bool maximized);
    bool Maximized() const { return maximized_; }

private:
    void RecalcRowSubtotal(int row);
    int MinRows() const { return maximized_ ? kMaximizedGridRows : kNormalGridRows; }
    std::vector<std::vector<std::string>> cells_;
    int nextRow_ = 1;
    int selected_ = 1;
    bool maximized_ = false;
};

std::string FormatAmount(double value);
