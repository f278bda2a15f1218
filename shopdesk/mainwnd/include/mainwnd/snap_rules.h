#pragma once

// The window-free rules of the screen-read payment: the capture settings of
// snapreader.xml, the clean-up of the recognised texts and where the payment
// dialog opens.

#include <cstdint>
#include <string>

struct SnapRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

struct SnapSettings {
    int cxscreen = 0, cyscreen = 0;
    SnapRect amount;  // left, top, right, bottom
    SnapRect serial;  // leftls, topls, rightls, bottomls
    int leftpos = 0, toppos = 0;
    std::uint16_t vk = 0, sk = 0;
};

// snapreader.xml of the program directory; a missing file or key reads 0.
SnapSettings ReadSnapSettings(const std::string& appDir);

// The amount as the engine read it, made into a number text.
std::string CleanAmount(std::string text);
// The serial number without the engine's trailing line ends and page
// separator, at most 20 characters.
std::string CleanSerial(std::string text);

struct DialogPlace {
    int x = 0, y = 0;
};
DialogPlace PlacePayDialog(const SnapSettings& s, int screenWidth, int screenHeight, int width = 438,
                           int height = 399);

inline constexpr int kSnapHotKeyId = 1231;
