#pragma once

#include <string>

#include "countertill/cart.h"

// In-place editing of a cart line: only "-数量+" (column 4), "优惠价格" (7)
// and "折扣(/)" (8) of a row with goods open; digits, Backspace and Enter
// are the only keys typed; the new value is checked and the line, total and
// savings follow it.
struct CartEditState {
    bool quantityEdited = false, priceEdited = false, discountEdited = false;
    std::string before;  // the cell's text before the edit
};

inline constexpr int kEditQuantityColumn = 4, kEditPriceColumn = 7, kEditDiscountColumn = 8;

// Before the editor opens: false keeps it shut.
bool CartCellEditable(const CartGrid& cart, int row, int col, CartEditState& state);
// A typed character; set to 0 when dropped.
void CartEditKey(const CartGrid& cart, int row, int col, unsigned& key, CartEditState& state);
// The editor closed with `text` in the cell: the cart takes it (or refuses
// it, the old value back), asking through `ask` where a message is due.
void CartAfterEdit(CartGrid& cart, int row, int col, const std::string& text, CartEditState& state,
                   const CartAsk& ask);
