#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace platform::ui {

// PreTranslateMessage: key-down and mouse-move messages for a window or any
// window inside it (a plug-in's page included) pass the hook before they are
// delivered. msg.hwnd is the window the input is for. The hooks of that
// window and of the windows around it run from the innermost outward, as the
// system walks a message's windows: a hook returns true to swallow the
// message, false to hand it to the next one out (so a control or a page may
// have its own hook beside its host's). One hook per window; an empty hook
// removes it.
using PreTranslateHook = std::function<bool(const Message& msg)>;
PLATFORM_API void SetPreTranslateHook(Window* top, PreTranslateHook hook);
// A dialog's PreTranslateMessage: every input message of the window and the
// windows inside it (WM_KEYDOWN, WM_KEYUP, WM_MOUSEMOVE and the button
// messages, the point in msg.hwnd's client coordinates) passes the hook first;
// true swallows it, false hands it on outward. Hot keys are taken before it.
PLATFORM_API void SetInputPreTranslateHook(Window* top, PreTranslateHook hook);

// Global hot keys with the system's modifier and virtual-key codes (as
// settings store them). The first registration of a key wins: a key another
// window holds fails with kHotKeyAlreadyRegistered; the same window and id
// again moves that id to the new key. A pressed key posts WM_HOTKEY (wParam =
// id, lParam = modifiers | vk << 16) to the window. The key is taken inside
// the application's windows.
constexpr std::uint32_t WM_HOTKEY = 0x0312;
constexpr unsigned MOD_ALT = 0x0001;
constexpr unsigned MOD_CONTROL = 0x0002;
constexpr unsigned MOD_SHIFT = 0x0004;
constexpr unsigned MOD_WIN = 0x0008;
constexpr int kHotKeyAlreadyRegistered = 1409;
constexpr int kHotKeyInvalidWindow = 1400;
constexpr int kHotKeyNotRegistered = 1419;
constexpr int kHotKeyInvalidKey = 87;

PLATFORM_API bool RegisterHotKey(Hwnd hwnd, int id, unsigned modifiers, unsigned vk);
PLATFORM_API bool UnregisterHotKey(Hwnd hwnd, int id);
// The system error number of the last failed call of this thread.
PLATFORM_API int GetLastHotKeyError();

namespace testing {
// The key as the desktop would deliver it; false when no window holds it.
PLATFORM_API bool PressHotKey(unsigned modifiers, unsigned vk);
}  // namespace testing

}  // namespace platform::ui
