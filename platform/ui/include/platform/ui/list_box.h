#pragma once

#include <string>

#include "platform/ui/window.h"

namespace platform::ui {

constexpr int LB_ERR = -1;

// A single-selection list of text lines ("ListBox"), in the order added.
class PLATFORM_API ListBox : public Window {
public:
    ListBox();
    // The new line's index, or LB_ERR before the control is created.
    int AddString(const std::string& text);
    void ResetContent();
    int GetCount() const;
    std::string GetText(int index) const;  // empty outside the list
    int GetCurSel() const;
    int SetCurSel(int index);
};

}  // namespace platform::ui
