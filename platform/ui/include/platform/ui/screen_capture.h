#pragma once

#include <filesystem>

#include "platform/ui/types.h"

namespace platform::ui {

// The primary screen's size in pixels.
PLATFORM_API Size PrimaryScreenSize();
// The same in device pixels (larger than PrimaryScreenSize under a scaling
// factor).
PLATFORM_API Size PrimaryScreenPixelSize();

// Copies a rectangle of the primary screen (clipped to it: left and top not
// below 0, right and bottom not past its size) into a BMP file of the
// rectangle's size: in the pixels of PrimaryScreenSize, whatever the scaling
// factor. False when the clipped rectangle is empty or the file cannot be
// written.
PLATFORM_API bool CaptureScreenToBmp(const Rect& rect, const std::filesystem::path& file);

}  // namespace platform::ui
