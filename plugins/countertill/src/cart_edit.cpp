/*
 * Checks and commits an in-place edit of one cart line. CartCellEditable opens the cell,
 * CartEditKey filters its keys and CartAfterEdit commits the text; CartEditState carries the old
 * text and the edited-column flag between them. The commit chooses its work by these flags, not by
 * the column, so with no flag set only the final Recalc runs.
 */
#include "countertill/cart_edit.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ui/msgbox.h"

namespace ui = platform::ui;

namespace {

bool IsEditColumn(int col) {
    return col == kEditQuantityColumn || col == kEditPriceColumn || col == kEditDiscountColumn;
}

// SetCell finds its column by title, so the title is read from row 0, which holds the headers.
void SetAt(CartGrid& cart, int row, int col, const std::string& text) { cart.SetCell(row, cart.At(0, col).c_str(), text); }

int Ask(const CartAsk& ask, const std::string& text, const char* caption, unsigned flags) {
    return ask ? ask(text, caption, flags) : ui::IDOK;
}

}  // namespace

bool CartCellEditable(const CartGrid& cart, int row, int col, CartEditState& state) {
    if (!cart.IsLine(row) || !IsEditColumn(col)) return false;
    state.before = cart.At(row, col);  // also when the editor closes before any key
    return true;
}

void CartEditKey(const CartGrid& cart, int row, int col, unsigned& key, CartEditState& state) {
    if (!IsEditColumn(col)) return;
    state.before = cart.At(row, col);
    // Besides digits only Backspace (8) and Enter (13) pass; a refused key sets no flag.
    if ((key < '0' || key > '9') && key != 8 && key != 13) {
        key = 0;  // no point, sign or letter: prices are whole yuan here
        return;
    }
    if (col == kEditQuantityColumn) state.quantityEdited = true;
    else if (col == kEditPriceColumn) state.priceEdited = true;
    else state.discountEdited = true;
}

void CartAfterEdit(CartGrid& cart, int row, int col, const std::string& text, CartEditState& state, const CartAsk& ask) {
    if (!cart.IsLine(row)) return;
    cart.SetCurrent(row);
    // atof yields 0 for text without a leading number, so "abc" is put back just like "0".
    if (text.empty() || std::atof(text.c_str()) == 0) {
        SetAt(cart, row, col, state.before);
        Ask(ask, "表格不能为空或0", "岚帆台温馨提示", ui::MB_OK | ui::MB_ICONINFORMATION);
        state.quantityEdited = state.priceEdited = state.discountEdited = false;
        return;
    }
    // A typed 85 is stored as "85.0%".
    if (state.discountEdited) {
        char rate[64];
        std::snprintf(rate, sizeof rate, "%.1lf%%", std::atof(text.c_str()));
        SetAt(cart, row, col, rate);
    } else {
        SetAt(cart, row, col, text);
    }
    if (state.quantityEdited) {
        // With 5 in stock and 8 typed, the user is told and the quantity becomes 5; with 5 typed
        // the loop stops at once.
        const unsigned long q = std::strtoul(text.c_str(), nullptr, 10);
        for (int c = 0; c < kCartColumns; ++c) {
            if (cart.At(0, c) != "库存") continue;
            const std::string stock = cart.At(row, c);
            if (std::atoll(stock.c_str()) >= static_cast<long long>(q)) break;
            Ask(ask, "库存不足, 将修改商品为库存数量", "提示框", ui::MB_OK | ui::MB_ICONWARNING);
            cart.SetCell(row, "-数量+", stock);
        }
        cart.RecalcRowSubtotal(row);
        state.quantityEdited = false;
    } else if (state.priceEdited) {
        cart.ApplyLineEdit(row, nullptr, &state.priceEdited);
    } else if (state.discountEdited) {
        cart.ApplyLineEdit(row, &state.discountEdited, nullptr);
    }
    cart.Recalc(row);
}
