#pragma once

#include "platform/ui/top_level.h"
#include "platform/ui/window.h"

// Top-level window placement, covering the screen and the top-most state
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

}  // namespace platform::ui
