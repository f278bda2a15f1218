#pragma once

#include <string>

#include "platform/export.h"

namespace platform::ui {

// The desktop's clipboard, as text (GBK). UI thread.
PLATFORM_API void SetClipboardText(const std::string& text);
PLATFORM_API std::string GetClipboardText();

}  // namespace platform::ui
