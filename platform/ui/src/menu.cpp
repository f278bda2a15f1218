/*
 * Builds a popup menu as a list of items in memory and hands the list over to be shown. Append
 * adds items in order, the setters change one item looked up by its id, and Track passes the
 * current list on, so changes are made before it is called.
 */
#include "platform/ui/menu.h"

namespace platform::ui {

void PopupMenu::Append(unsigned id, const std::string& text) {
    MenuItem item;
    item.id = id;
    item.text = text;
    items_.push_back(std::move(item));
}

// The first item with the id wins, so a later duplicate cannot be reached. Id 0 never matches,
// even when appended, and the setters then return false.
MenuItem* PopupMenu::Find(unsigned id) {
    for (auto& item : items_)
        if (item.id == id && id != 0) return &item;
    return nullptr;
}

const MenuItem* PopupMenu::Item(unsigned id) const {
    // The cast only lets the const lookup share Find's loop, which changes nothing.
    return const_cast<PopupMenu*>(this)->Find(id);
}

bool PopupMenu::SetItemBitmap(unsigned id, const std::string& pictureFile) {
    MenuItem* item = Find(id);
    if (item) item->bitmap = pictureFile;
    return item != nullptr;
}

bool PopupMenu::SetItemBitmaps(unsigned id, const std::string& plainFile, const std::string& checkedFile) {
    MenuItem* item = Find(id);
    if (item) {
        item->bitmap = plainFile;
        item->checkedBitmap = checkedFile;
    }
    return item != nullptr;
}

bool PopupMenu::CheckItem(unsigned id, bool checked) {
    MenuItem* item = Find(id);
    if (item) item->checked = checked;
    return item != nullptr;
}

bool PopupMenu::GrayItem(unsigned id, bool grayed) {
    MenuItem* item = Find(id);
    if (item) item->grayed = grayed;
    return item != nullptr;
}

bool PopupMenu::SetItemText(unsigned id, const std::string& text) {
    MenuItem* item = Find(id);
    if (item) item->text = text;
    return item != nullptr;
}

unsigned PopupMenu::Track(unsigned flags, Point screen, Hwnd owner) const {
    return TrackPopupMenuEx(items_, flags, screen, owner);
}

}  // namespace platform::ui
