#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/types.h"
#include "platform/ui/window.h"

namespace platform::ui {

// A pop-up menu item; id 0 with an empty text is a separator.
struct MenuItem {
    MenuItem(unsigned itemId = 0, std::string itemText = {}, bool isChecked = false, bool isGrayed = false)
        : id(itemId), text(std::move(itemText)), checked(isChecked), grayed(isGrayed) {}
    unsigned id = 0;
    std::string text;  // GBK
    bool checked = false;
    bool grayed = false;
    std::string bitmap;  // picture beside the item (shown at 24 x 24); empty: none
    std::string checkedBitmap;  // the picture while checked; empty: `bitmap`
};

// Where the menu stands against the point (TrackPopupMenu's flags).
constexpr unsigned TPM_LEFTALIGN = 0x0000;
constexpr unsigned TPM_RIGHTALIGN = 0x0008;
constexpr unsigned TPM_LEFTBUTTON = 0x0000;

// TrackPopupMenu: shows the menu at a screen point and waits for a choice;
// the chosen item's id goes to the owner as WM_COMMAND (sent) and is returned;
// 0 when the menu was dismissed.
PLATFORM_API unsigned TrackPopupMenu(const std::vector<MenuItem>& items, Point screen, Hwnd owner);
// The same with the menu's left (TPM_LEFTALIGN) or right edge (TPM_RIGHTALIGN)
// at the point and its top at the point's y.
PLATFORM_API unsigned TrackPopupMenuEx(const std::vector<MenuItem>& items, unsigned flags, Point screen, Hwnd owner);
// Tests answer menus through a hook that returns the id to choose (0 dismiss).
// Without a hook an offscreen menu is dismissed at once.
using PopupMenuHook = std::function<unsigned(const std::vector<MenuItem>& items, Point screen)>;
PLATFORM_API PopupMenuHook SetPopupMenuHook(PopupMenuHook hook);

// The notification-area icon of a window: a tip, and the mouse messages that
// the shell reports through the callback message (wParam the icon id, lParam
// WM_LBUTTONUP for a click, WM_LBUTTONDBLCLK or WM_RBUTTONUP). Without a desktop tray (offscreen) the
// icon lives in the process only and tests click it with testing::TrayClick.
class PLATFORM_API TrayIcon {
public:
    TrayIcon();
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // NIM_ADD: false when this object shows an icon already or the owner is not a window.
    bool Add(Hwnd owner, unsigned id, std::uint32_t callbackMessage, const std::string& tip, int iconResource);
    void SetTip(const std::string& tip);
    void Remove();  // NIM_DELETE
    bool added() const;
    // Whether the desktop has a notification area to show icons in (the
    // offscreen double counts as one).
    static bool DesktopHasTray();
    std::string tip() const;

    struct Impl;

private:
    Impl* impl_;
};

namespace testing {
// The shell's report of a mouse message (WM_LBUTTONDBLCLK, WM_RBUTTONUP) on
// the icon of this id; false when there is none.
PLATFORM_API bool TrayClick(unsigned id, std::uint32_t mouseMessage);
// Tips of the icons shown now, in the order they were added.
PLATFORM_API std::vector<std::string> TrayTips();
// A desktop with (1) or without (0) a notification area; -1 asks the desktop.
PLATFORM_API void SetDesktopTray(int present);
// Whether the icon of this id is shown in the desktop's notification area.
PLATFORM_API bool TrayIconShown(unsigned id);
// A picture of the menu as it would pop up, written as PNG.
// The flags of the last menu tracked.
PLATFORM_API unsigned LastPopupMenuFlags();
PLATFORM_API bool RenderPopupMenu(const std::vector<MenuItem>& items, const std::string& pngFile);
}  // namespace testing

}  // namespace platform::ui
