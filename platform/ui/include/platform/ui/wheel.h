#pragma once

#include <cstdint>

#include "platform/ui/window.h"

namespace platform::ui {

constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr int WHEEL_DELTA = 120;

// Lets the window receive WM_MOUSEWHEEL: the high word of wParam holds the
// signed distance (WHEEL_DELTA per notch, positive away from the user), the
// low word the MK_* keys, lParam the cursor's screen position.
PLATFORM_API void EnableMouseWheel(Window* wnd);

}  // namespace platform::ui
