#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls.h"

// The order list's combo box: beside its own list it keeps the item texts
// the owner adds. With an edit field, typing selects the best match (filter
// mode 0) or lists only the texts that hold what was typed (mode 1); a
// drop-down list without an edit field is a plain list.
class CAutoCombox2 : public platform::ui::ComboBox {
public:
    // Adds the text to the list and to the item texts.
    int AddItem(const std::string& text);
    const std::vector<std::string>& ItemTexts() const { return items_; }
    void SetFilterMode(int mode) { filterMode_ = mode; }
    int FilterMode() const { return filterMode_; }
    // The type-ahead of the current mode over the edit field's text.
    void TypeAhead();

protected:
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    void PutBack(const std::string& text, int start, int end);
    std::vector<std::string> items_;
    int filterMode_ = 0;
};
