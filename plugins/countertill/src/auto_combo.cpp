#include "countertill/auto_combo.h"

#include <algorithm>

#include "countertill/goods_search.h"
#include "countertill/till_state.h"
#include "platform/ui/messages.h"

using namespace platform::ui;

namespace {
std::string WithoutBlanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}
}  // namespace

bool CAutoCombox1::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (int(id) == kComboEditId && code == EN_CHANGE) {
        OnSearchTextChanged();
        return true;
    }
    return ComboBox::OnCommand(id, code, control);
}

void CAutoCombox1::OnSearchTextChanged() {
    m_bRebuild = true;
    m_lines.clear();
    const std::string t = GetWindowText();
    (void)SearchGoodsByText(m_appDir, t, g_searchGoods);
    for (auto& rec : g_searchGoods) {
        m_lines.push_back(SearchDisplayLine(rec));
        // Trimmed, not stripped: "Green Tea" stays as stored.
        for (int f : {kSgGoodsId, kSgGoodsName, kSgMarketPrice, kSgStoreNum})
            rec.text[std::size_t(f)] = TrimBlanks(rec.text[std::size_t(f)]);
    }
    FilterList();
}

void CAutoCombox1::FilterList() {
    m_bRebuild = false;
    const std::string t = GetWindowText();
    int selStart = 0, selEnd = 0;
    GetEditSel(selStart, selEnd);
    ResetContent();
    const FilteredLines found = FilterSearchLines(m_lines, t);
    for (int k : found.lines) {
        const int at = AddString(m_lines[std::size_t(k)]);
        SetItemData(at, std::uintptr_t(k));
    }
    if (found.lines.empty()) SetItemData(AddString(kNoGoodsEntry), kNoRecord);
    if (!GetDroppedState()) {
        if (WithoutBlanks(t).empty()) {
            ShowDropDown(false);
            ResetContent();
        } else {
            ShowDropDown(true);
        }
    }
    SetCurSel(found.best);
    SetWindowText(t);
    SetEditSel(selStart, selEnd);
}

void CAutoCombox1::ResetList() {
    m_lines.clear();
    ResetContent();
}
