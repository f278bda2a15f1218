#pragma once

#include <string>

#include "platform/ui/image.h"

// A QR code of a text (automatic version, level L, 8-bit, case-sensitive),
// one pixel per module, black on white; a null image when it cannot be made
// (logged).
platform::ui::Image MakeQrImage(const std::string& text);
