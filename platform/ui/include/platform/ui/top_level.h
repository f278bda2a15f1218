#pragma once

#include <cstdint>
#include <string>

#include "platform/export.h"
#include "platform/ui/types.h"

namespace platform::ui {

// Non-client mouse message and its hit-test code: a top-level window that gets
// WM_NCLBUTTONDOWN with HTCAPTION while the left button is down follows the
// mouse until the button is released, as when its caption is dragged. A
// borderless window posts it to itself to be dragged by its own surface.
constexpr std::uint32_t WM_NCLBUTTONDOWN = 0x00A1;
constexpr unsigned HTCAPTION = 2;

// ShowWindow commands beyond SW_HIDE, SW_SHOWNORMAL and SW_SHOW.
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MAXIMIZE = 3;  // SW_SHOWMAXIMIZED (window_place.h) is the same command
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// Top-level windows by handle, in this process or another one of the same
// user (reached over that process's local socket). A handle that names no
// window gives 0 or false.

// A top-level window whose title is `title` (GBK), looked for in this process
// and then in every other process of the user that has windows; a shown one
// is preferred to a hidden one. 0 when there is none.
PLATFORM_API Hwnd FindWindow(const std::string& title);
// The pop-up of the window that was active last: the modal dialog it owns that
// runs now, else the window itself.
PLATFORM_API Hwnd GetLastActivePopup(Hwnd hwnd);
PLATFORM_API bool IsIconic(Hwnd hwnd);
PLATFORM_API bool IsWindowVisible(Hwnd hwnd);
// SW_HIDE, SW_SHOW, SW_SHOWNORMAL/SW_RESTORE (un-minimises), SW_MINIMIZE.
PLATFORM_API bool ShowWindow(Hwnd hwnd, int cmd);
// A top-level window of the process (a shown one before a hidden one); 0 when
// it has none or cannot be reached.
PLATFORM_API Hwnd TopLevelWindowOfProcess(std::uint32_t pid);
// A tool window (WS_EX_TOOLWINDOW): a top-level window of this process that
// never gets a taskbar button. Set it while the window is hidden.
PLATFORM_API void SetToolWindow(Hwnd hwnd);
PLATFORM_API bool IsToolWindow(Hwnd hwnd);  // in this or another process
// An application window (WS_EX_APPWINDOW): a top-level window of this process
// that gets a taskbar button even when it has an owner. Set it while the
// window is hidden. Whether a window of this process has a button: an
// ownerless one unless a tool window, an owned one only as an application window.
PLATFORM_API void SetAppWindow(Hwnd hwnd);
PLATFORM_API bool HasTaskbarButton(Hwnd hwnd);
// Raises the window (its top-level window) and gives it the input.
PLATFORM_API bool SetForegroundWindow(Hwnd hwnd);
// The top-level window of this process that has the input now; 0 when none has.
PLATFORM_API Hwnd GetForegroundWindow();
// The child window with the control id (any window, not only top-level ones); 0 when none.
PLATFORM_API Hwnd GetDlgItem(Hwnd parent, int id);
// The window's rectangle in screen coordinates; false when there is no such window.
PLATFORM_API bool GetWindowRect(Hwnd hwnd, Rect& rect);

// The part of the primary screen that windows may take (without panels and
// task bars), in screen coordinates.
PLATFORM_API Rect GetWorkArea();

// Whether a caption drag (WM_NCLBUTTONDOWN with HTCAPTION) follows the mouse now.
PLATFORM_API bool IsCaptionDragActive();

}  // namespace platform::ui
