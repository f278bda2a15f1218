#pragma once

// snapreader.xml as this program writes it: the regions, the screen size and
// the call-up hot key, each key its own load, change and save.

#include <cstdint>
#include <string>

#include "platform/ui/types.h"

namespace snapreader {

// The rectangle of two selection corners: smaller x and y, larger x and y.
struct Region {
    int left = 0, top = 0, right = 0, bottom = 0;
};
Region RegionOf(platform::ui::Point a, platform::ui::Point b);

inline constexpr std::uint16_t kDefaultVk = 119;  // F8

struct HeldHotKey {
    std::uint16_t vk = kDefaultVk;
    std::uint16_t modifiers = 0;  // the hot-key control's HOTKEYF_* bits
};
// `vk` and `sk` of the file; an empty or missing value keeps the default.
HeldHotKey ReadHeldHotKey(const std::string& path);

// Each writer stops at the first key that cannot be written and names it in
// `failedKey`; what was written before it stays.
bool WriteAmountRegion(const std::string& path, const Region& r, int cxScreen, int cyScreen,
                       std::string* failedKey);
bool WriteSerialRegion(const std::string& path, const Region& r, unsigned vk, unsigned modifiers,
                       std::string* failedKey);

// The main window's handle as the command line gives it; 0 when the text is
// not a number.
platform::ui::Hwnd ParseClientHandle(const std::string& text);

// Two or more modifiers are not allowed for the call-up key: they become Ctrl.
unsigned AllowedHotKeyFlags(unsigned hotKeyFlags);

// The engine's text without its trailing line ends and page separator, without
// blanks and commas, from the first digit on.
std::string TidyRecognizedText(std::string text);

}  // namespace snapreader
