#pragma once

#include <filesystem>
#include <optional>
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
// GBK text typed while the combo's list is dropped down, sent where a display
// sends keys then: to the list, which has the keyboard.
PLATFORM_API void TypeIntoDroppedList(Hwnd combo, const std::string& text);
// Where the combo's dropped list shows now (screen coordinates); empty when closed.
PLATFORM_API Rect DroppedListRect(Hwnd combo);
// Pastes GBK text through the clipboard as the context menu does.
PLATFORM_API void Paste(Hwnd hwnd, const std::string& text);
PLATFORM_API void SetFocusTo(Hwnd hwnd);

// The window's tool tip as it shows (an empty picture without one).
PLATFORM_API Image RenderToolTip(Hwnd hwnd);
// The window and its children as they draw now. RenderToPng also takes a
// window of another process, which renders itself.
PLATFORM_API Image Render(Hwnd hwnd);
PLATFORM_API bool RenderToPng(Hwnd hwnd, const std::filesystem::path& file);

// A shown window (of this or another process) as the display shows it,
// against its offscreen rendering: a window that draws only offscreen, or is
// hidden behind another one of its size, differs. Pixels that other windows
// above it cover are not compared. Needs a real display (X11).
struct ScreenComparison {
    bool taken = false;     // both pictures were taken
    Size screen{0, 0};      // the picture read from the display
    Size rendered{0, 0};    // the offscreen rendering
    bool flat = false;      // the display's picture is one colour
    long compared = 0;      // pixels no other window covers
    long equal = 0;         // of those, the ones equal in both pictures
    double EqualShare() const { return compared > 0 ? double(equal) / double(compared) : 0.0; }
    // Same size, not one colour, at most half of it covered, at least `share`
    // of the compared pixels equal.
    bool Matches(double share = 0.95) const {
        return taken && screen.cx == rendered.cx && screen.cy == rendered.cy && !flat &&
               compared * 2 >= long(rendered.cx) * rendered.cy && EqualShare() >= share;
    }
};
// Keeps both pictures where the paths are given.
PLATFORM_API ScreenComparison CompareWithScreen(Hwnd hwnd, const std::filesystem::path& screenPng = {},
                                                const std::filesystem::path& renderedPng = {});

// A message sent to a window of this process the road another process of the
// user sends it (over the socket; the window sees a sender's process id).
// Nothing when it was refused or did not arrive.
PLATFORM_API std::optional<LResult> SendAsAnotherProcess(Hwnd hwnd, std::uint32_t id, WParam wParam, LParam lParam);

}  // namespace platform::ui::testing
