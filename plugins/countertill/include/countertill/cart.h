#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "countertill/till_state.h"

// A message box the cart asks for: text, caption, MB_* flags; the answer.
using CartAsk = std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;

inline constexpr int kCartColumns = 17;
inline constexpr int kCartNormalRows = 10;      // header row included
inline constexpr int kCartMaximizedRows = 19;
inline constexpr double kCartMaxTotal = 500000.0;
extern const std::array<const char*, kCartColumns> kCartHeaders;
// Shown at start: the first ten columns.
inline constexpr int kCartDefaultShown = 10;

// The cart: the goods grid's cells, row 0 the headers. A row whose "序号" is
// not empty is a line; lines run from row 1, the first free row ends them.
// Columns are found by their header text. The labels' texts (total, savings,
// rate) are kept here too; the window shows what these hold.
class CartGrid {
public:
    explicit CartGrid(CartAsk ask = {});
    void SetAsk(CartAsk ask) { m_ask = std::move(ask); }
    void SetServiceTel(std::string tel) { m_serviceTel = std::move(tel); }

    int RowCount() const { return int(m_rows.size()); }
    void SetRowCount(int rows);
    int Column(const std::string& header) const;  // -1 when no header matches
    const std::string& At(int row, int col) const;
    std::string Cell(int row, const char* header) const;
    void SetCell(int row, const char* header, const std::string& text);
    bool IsLine(int row) const;
    int LineCount() const;
    int Current() const { return m_current; }
    void SetCurrent(int row) { m_current = row; }
    bool ColumnHidden(int col) const { return m_hidden[std::size_t(col)]; }
    int ShownColumns() const;

    std::string totalText = "0.00", savingsText = "0.00", rateText = "100%";

    // The search's chosen record into the cart: merged into the line with
    // its goods number, else a new line. False when refused (a message shown).
    bool AddGoods(const SearchGoodsRecord& rec);
    bool IncreaseQuantity();
    bool DecreaseQuantity();
    // The selected line removed, the lines below renumbered.
    bool DeleteRow(int row);
    void Clear();
    void RoundOffTotal();
    double RecalcRowSubtotal(int row);
    double RecalcTotal();
    double RecalcSavings();
    // The three, in order, after a change of `row`.
    void Recalc(int row);
    void ApplyLineEdit(int row, bool* discountEdited, bool* priceEdited);
    // The chooser's 17 flags; 0 hides the column its header names.
    int OnColumnFlags(const int* flags);
    int OnAddNoGoodsLine(NoGoodsLine* line);
    // The window's size kinds: rows to 19, or free rows trimmed back to 10.
    void OnMaximized();
    void OnRestored();

private:
    int Ask(const std::string& text, const std::string& caption, unsigned flags) const;
    int NewLineRow();
    void ResetRate();
    void KeepMinimumRows();

    std::vector<std::array<std::string, kCartColumns>> m_rows;
    std::array<bool, kCartColumns> m_hidden{};
    int m_current = 1;
    bool m_bMaximized = false;
    CartAsk m_ask;
    std::string m_serviceTel;
};

std::string FormatCartAmount(double value);
// The rate a "折扣(/)" text holds: its number up to the "%".
double RateOf(const std::string& text);
