/*
 * Turns each edit change into a search of the item texts, then restores the typed text and caret,
 * which changing the selection or the list may overwrite. OnCommand starts the search, and the
 * owner can also call it directly. Both modes rank matches by how early the typed text occurs.
 */
#include "auto_combox2.h"

#include <climits>

#include "orderledger/order_views.h"
#include "platform/ui/messages.h"

namespace ui = platform::ui;

// The own copy is what mode 1 refills from after emptying the list; a text added by AddString
// alone would vanish there.
int CAutoCombox2::AddItem(const std::string& text) {
    items_.push_back(text);
    return AddString(text);
}

bool CAutoCombox2::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (int(id) == ui::kComboEditId && code == ui::EN_CHANGE) {
        TypeAhead();
        return true;  // handled here: the parent hears nothing of it
    }
    return ComboBox::OnCommand(id, code, control);
}

void CAutoCombox2::PutBack(const std::string& text, int start, int end) {
    SetWindowText(text);
    SetEditSel(start, end);
}

void CAutoCombox2::TypeAhead() {
    if ((GetStyle() & 0x3) != ui::CBS_DROPDOWN) return;  // no edit field
    const std::string typed = GetWindowText();
    int start = 0, end = 0;
    GetEditSel(start, end);
    int best = -1;
    std::size_t bestAt = SIZE_MAX;
    if (filterMode_ == 0) {
        if (!typed.empty()) {
            for (int i = 0; i < GetCount(); ++i) {
                const std::size_t at = orders::FindGbk(GetLBText(i), typed);
                // Strictly less, so the first of equal matches stays: typing "b" over "ab", "b",
                // "bc" finds places 1, 0, 0 and picks "b".
                if (at != std::string::npos && at < bestAt) {
                    best = i;
                    bestAt = at;
                }
            }
        }
        if (!GetDroppedState()) {
            ShowDropDown(true);
            PutBack(typed, start, end);
        }
        if (GetCurSel() != best) {
            SetCurSel(best);
            PutBack(typed, start, end);
        }
        return;
    }
    ResetContent();
    if (!typed.empty()) {
        for (const std::string& text : items_) {
            const std::size_t at = orders::FindGbk(text, typed);
            if (at == std::string::npos) continue;
            const int index = AddString(text);
            if (at < bestAt) {
                best = index;
                bestAt = at;
            }
        }
    }
    // Nothing typed or nothing matched: the whole list returns, with best still -1, so no entry is
    // selected.
    if (GetCount() == 0)
        for (const std::string& text : items_) AddString(text);
    if (!GetDroppedState()) ShowDropDown(true);
    SetCurSel(best);
    PutBack(typed, start, end);
}
