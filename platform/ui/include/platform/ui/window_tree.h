#pragma once

#include "platform/ui/window.h"

namespace platform::ui {

// Gives the window a new parent window, keeping its place in the new parent's
// client coordinates and whether it is shown (the system's SetParent).
PLATFORM_API void SetParent(Window* child, Window* parent);

// Whether the window has the visible style itself, shown or not by its
// ancestors (the WS_VISIBLE bit of the system's windows).
PLATFORM_API bool HasVisibleStyle(const Window* wnd);

}  // namespace platform::ui
