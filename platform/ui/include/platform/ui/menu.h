#pragma once

#include <string>
#include <vector>

#include "platform/ui/tray.h"

namespace platform::ui {

// A pop-up menu kept between showings, as a menu loaded from the resources:
// items by command id, each with its picture, greying and text.
class PLATFORM_API PopupMenu {
public:
    PopupMenu() = default;
    explicit PopupMenu(std::vector<MenuItem> items) : items_(std::move(items)) {}

    bool empty() const { return items_.empty(); }
    void Append(unsigned id, const std::string& text);
    // SetMenuItemBitmaps (by command): false when no item has the id.
    bool SetItemBitmap(unsigned id, const std::string& pictureFile);
    // SetMenuItemBitmaps: the item's pictures when plain and when checked.
    bool SetItemBitmaps(unsigned id, const std::string& plainFile, const std::string& checkedFile);
    // CheckMenuItem with MF_CHECKED, or back.
    bool CheckItem(unsigned id, bool checked = true);
    // EnableMenuItem with MF_GRAYED, or back.
    bool GrayItem(unsigned id, bool grayed = true);
    // ModifyMenu: a new text for the item.
    bool SetItemText(unsigned id, const std::string& text);
    const MenuItem* Item(unsigned id) const;
    const std::vector<MenuItem>& items() const { return items_; }

    // Shows the menu with its left or right edge at the point (TPM_*ALIGN);
    // the chosen command goes to the owner. Returns it, 0 when dismissed.
    unsigned Track(unsigned flags, Point screen, Hwnd owner) const;

private:
    MenuItem* Find(unsigned id);
    std::vector<MenuItem> items_;
};

}  // namespace platform::ui
