#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/top_level.h"
#include "platform/ui/tray.h"
#include "platform/ui/window.h"

// Top-level window placement, icons, the system menu and the top-most state
// without activation, for windows that leave and take back their place.
namespace platform::ui {

constexpr int SW_SHOWMAXIMIZED = 3;

// The system's placement record. rcNormalPosition is the window rectangle
// (GetWindowRect) of the window's normal state, in screen coordinates.
struct WindowPlacement {
    unsigned flags = 0;
    int showCmd = SW_SHOWNORMAL;
    Point ptMinPosition{-1, -1};
    Point ptMaxPosition{-1, -1};
    Rect rcNormalPosition;
};
PLATFORM_API bool GetWindowPlacement(const Window& w, WindowPlacement& placement);
// Moves the window to the normal rectangle and shows it by showCmd (SW_HIDE
// keeps it hidden). A window that covered the screen gets its frame back.
PLATFORM_API bool SetWindowPlacement(Window& w, const WindowPlacement& placement);

// The window's client area exactly over the primary screen, from (0, 0), so
// client and screen coordinates agree; its frame goes until SetWindowPlacement.
// Shows the window.
PLATFORM_API void CoverPrimaryScreen(Window& w);
PLATFORM_API bool IsCoveringPrimaryScreen(const Window& w);

// HWND_TOPMOST / HWND_NOTOPMOST with SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE:
// the input stays where it is.
PLATFORM_API void SetTopMostNoActivate(Window& w, bool topMost);

// WM_SETICON: the big (ICON_BIG) or small icon from an icon resource (a
// bitmap or png resource of that id when there is no icon). False when the
// id names no picture.
constexpr int ICON_SMALL = 0;
constexpr int ICON_BIG = 1;
PLATFORM_API bool SetWindowIcon(Window& w, int iconResource, int which);
// The resource id set last, 0 for none.
PLATFORM_API int GetWindowIcon(const Window& w, int which);

// The window's system menu beyond the standard items: AppendMenu on
// GetSystemMenu (id 0 with an empty text is a separator). The window manager
// draws title-bar menus here, so the layer keeps the items; a chosen one
// reaches the window as WM_SYSCOMMAND with its id.
constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
PLATFORM_API void AppendSystemMenuItem(Window& w, unsigned id, const std::string& text);
PLATFORM_API std::vector<MenuItem> GetSystemMenuItems(const Window& w);

namespace testing {
// The item chosen from the window's system menu: false when it has none of that id.
PLATFORM_API bool ChooseSystemMenuItem(Hwnd hwnd, unsigned id);
}  // namespace testing

}  // namespace platform::ui
