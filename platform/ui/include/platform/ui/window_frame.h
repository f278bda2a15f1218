#pragma once

#include <cstdint>
#include <vector>

#include "platform/export.h"
#include "platform/ui/tray.h"
#include "platform/ui/types.h"

namespace platform::ui {

class Window;

// WM_SYSCOMMAND: wParam the command (an entry's id or SC_*), lParam the point.
constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
constexpr unsigned SC_MINIMIZE = 0xF020;
constexpr unsigned SC_RESTORE = 0xF120;
constexpr unsigned SC_CLOSE = 0xF060;

// The big and the small icon of a top-level window from the resource table's
// icon kind (WM_SETICON); false when the id is not there.
PLATFORM_API bool SetWindowIcons(Hwnd hwnd, int bigIcon, int smallIcon);
// The ids set last (0 none).
PLATFORM_API int WindowIcon(Hwnd hwnd, bool big);

// The window's system menu: the standard entries (restore, minimise, close)
// and those appended (GetSystemMenu + AppendMenu; id 0 with no text is a
// separator). Alt+Space, or a right click on a top-level window without
// caption, opens it; the chosen entry goes to the window as WM_SYSCOMMAND.
// The default handling closes, minimises or restores; other commands do nothing.
PLATFORM_API void AppendSystemMenu(Hwnd hwnd, const MenuItem& item);
PLATFORM_API std::vector<MenuItem> SystemMenu(Hwnd hwnd);
// Opens it at the screen point: the command chosen, 0 when dismissed
// (answered by the pop-up menu hook in tests).
PLATFORM_API unsigned TrackSystemMenu(Hwnd hwnd, Point screen);

namespace testing {
PLATFORM_API void RightClick(Hwnd hwnd, Point pt);
PLATFORM_API void PressAltKey(Hwnd hwnd, unsigned vk);
}  // namespace testing

}  // namespace platform::ui
