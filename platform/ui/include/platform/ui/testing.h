#pragma once

#include <filesystem>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/types.h"

// Drives windows as a user would, for tests and the screenshot tool: the
// events go through the same path as real input.
namespace platform::ui::testing {

PLATFORM_API void MouseMove(Hwnd hwnd, Point pt);
PLATFORM_API void MouseLeave(Hwnd hwnd);
// A move with the left button held (after MouseDown).
PLATFORM_API void MouseDrag(Hwnd hwnd, Point pt);
PLATFORM_API void MouseDown(Hwnd hwnd, Point pt);
PLATFORM_API void MouseUp(Hwnd hwnd, Point pt);
PLATFORM_API void Click(Hwnd hwnd, Point pt);
PLATFORM_API void DoubleClick(Hwnd hwnd, Point pt);
// GBK text, one character after the other (WM_KEYDOWN / WM_CHAR per character).
PLATFORM_API void TypeText(Hwnd hwnd, const std::string& text);
// A key with its virtual-key code (VK_RETURN 0x0D, VK_ESCAPE 0x1B, 'V' with ctrl...).
PLATFORM_API void PressKey(Hwnd hwnd, unsigned vk, bool ctrl = false);
// Pastes GBK text through the clipboard as the context menu does.
PLATFORM_API void Paste(Hwnd hwnd, const std::string& text);
PLATFORM_API void SetFocusTo(Hwnd hwnd);

// The window and its children as they draw now.
PLATFORM_API Image Render(Hwnd hwnd);
PLATFORM_API bool RenderToPng(Hwnd hwnd, const std::filesystem::path& file);

}  // namespace platform::ui::testing
