#pragma once

#include <functional>
#include <string>

#include "platform/ui/window.h"

namespace platform::ui {

// Gives the window a new parent window, keeping its place in the new parent's
// client coordinates and whether it is shown (the system's SetParent).
PLATFORM_API void SetParent(Window* child, Window* parent);

// Whether the window has the visible style itself, shown or not by its
// ancestors (the WS_VISIBLE bit of the system's windows).
PLATFORM_API bool HasVisibleStyle(const Window* wnd);

// The system's EnumChildWindows: every window inside `parent` of this
// process, each child followed by the windows inside it, siblings in their
// stacking order from the bottom (the order they were made unless one was
// raised); `visit` returns false to stop. False when it was
// stopped, or when `parent` names no window of this process.
PLATFORM_API bool EnumChildWindows(Hwnd parent, const std::function<bool(Hwnd child)>& visit);
// What a handle's window holds (GetWindowText, GetDlgCtrlID): empty or 0 for
// a handle that names no window of this process.
PLATFORM_API std::string GetWindowText(Hwnd hwnd);
PLATFORM_API int GetDlgCtrlID(Hwnd hwnd);

}  // namespace platform::ui
