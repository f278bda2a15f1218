#pragma once

#include <string>

#include "platform/ui/image.h"

// A QR code of a text (automatic version, level L, 8-bit, case-sensitive),
// one pixel per module, black on white; a null image when it cannot be made
// (logged).
platform::ui::Image MakeQrImage(const std::string& text);
// The same at a chosen error-correction level, `scale` pixels per module side.
enum class QrLevel { Low, High };
platform::ui::Image MakeQrImage(const std::string& text, QrLevel level, int scale);
