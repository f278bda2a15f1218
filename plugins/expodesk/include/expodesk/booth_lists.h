#pragma once

#include <string>
#include <vector>

#include "clientdb/records.h"

// The two lists of the exhibition cashier as their grids hold them: row 0 the
// header, rows below it cells of text; the rows past the filled ones are spare
// empty rows. The window shows them in its grids.
class CellGrid {
public:
    CellGrid(std::vector<std::string> header, int rows);
    int Rows() const { return int(cells_.size()); }
    int Cols() const { return int(cells_[0].size()); }
    const std::string& Cell(int row, int col) const { return cells_[std::size_t(row)][std::size_t(col)]; }
    void SetCell(int row, int col, std::string text) { cells_[std::size_t(row)][std::size_t(col)] = std::move(text); }
    // What a row carries besides its cells (the selected booth's id).
    const std::string& Tag(int row) const { return tags_[std::size_t(row)]; }
    void SetTag(int row, std::string tag) { tags_[std::size_t(row)] = std::move(tag); }
    // The first column headed `header`; -1 when none.
    int FindColumn(const std::string& header) const;
    bool RowEmpty(int row) const { return row < 1 || row >= Rows() || Cell(row, 0).empty(); }
    void AppendRow();
    void RemoveRow(int row);
    void SetRows(int rows);
    void ClearBelowHeader();

private:
    std::vector<std::vector<std::string>> cells_;
    std::vector<std::string> tags_;
};

// One selected booth, as the order documents read it.
struct SelectedBooth {
    std::string number, name, amount, id;
};

class BoothLists {
public:
    static constexpr int kMaxSelected = 50;
    static constexpr double kWarnTotal = 500000.0;
    static constexpr int kInitialRows = 10;

    BoothLists();

    CellGrid list;      // "序号", "展位编号", "展位名称"
    CellGrid selected;  // "序号", "展位编号", "展位名称", "金额"
    std::vector<clientdb::BoothRow> booths;  // the last query, in order
    int nextBoothRow = 1;
    int nextSelectedRow = 1;
    bool maximised = false;

    // Refills the booth list from `rows` (the grid keeps its rows, grows as needed).
    void Fill(std::vector<clientdb::BoothRow> rows);
    // The selected-booths grid holds the most booths it may.
    bool Full() const { return selected.Rows() >= kMaxSelected + 1; }
    // Before a selected booth is written: a spare row when the last one is taken.
    void EnsureSpareRow();
    // Writes the booth at the next selected row; the row written.
    int Add(const std::string& number, const std::string& name, const std::string& id, const std::string& amount);
    // The sum of the amounts of the selected rows.
    double Total() const;
    // Whether `row` may be deleted: filled and not the header.
    bool Deletable(int row) const;
    // Removes `row`, renumbers, keeps the spare rows; the row to make current
    // afterwards, or -1 to leave the grid's own.
    int Delete(int row);
    // Every cell below the header emptied, the rows kept.
    void Clear();
    // The selected booths in order (rows 1 to the first empty one).
    std::vector<SelectedBooth> Selected() const;

    // Maximise: each grid below 20 rows gets 20. Restore: empty last rows go
    // while a grid has more than 10.
    void Maximise();
    void Restore();
};

// The booth list's search text: the longest head of at most 19 GBK bytes.
std::string BoothSearchText(const std::string& text);

// An accepted amount with exactly two decimals: 12 -> 12.00, 12.5 -> 12.50,
// 12. -> 12.00, 1.234 -> 1.23.
std::string NormaliseAmount(const std::string& amount);
// Yuan with two decimals ("%.2f").
std::string FormatYuan(double value);
// The decimal value at the start of a text (digits and one point).
double LeadingDecimal(const std::string& text);

// The amount dialog's typing filter, run until the text stands: only digits
// and one point, no leading point, no leading zero before a digit, at most
// two decimals, at most 500000. `message` gets the warning shown (empty for none).
enum class AmountWarning { None, Range, Decimals };
std::string FilterAmountTyping(std::string text, AmountWarning& warning);
// OK in the amount dialog.
enum class AmountCheck { Accepted, Empty, Zero };
AmountCheck CheckAmount(const std::string& text);
