#pragma once

#include <string_view>

#include "platform/export.h"

namespace platform {

enum class [[nodiscard]] OpenUrlError {
    Ok = 0,
    NotAllowed,  // not an http or https address
    BadUrl,      // empty host, blanks, control or non-ASCII bytes (encode them first)
    NoOpener,    // the desktop's opener (xdg-open) is not installed
    Failed,
};

PLATFORM_API const char* OpenUrlErrorText(OpenUrlError e);

// Hands an http or https address to the desktop's opener, which shows it in the
// user's browser (the original's ShellExecute "open"). The address is passed as
// one argument, never through a shell; other schemes are refused.
PLATFORM_API OpenUrlError OpenUrl(std::string_view url);

// A new mail to one address (mailto:), through the desktop's opener without a
// shell. The address must be local@domain of letters, digits and ".-_+";
// anything else (parameters, blanks, further addresses) is BadUrl.
PLATFORM_API OpenUrlError OpenMailTo(std::string_view address);
PLATFORM_API bool IsMailAddress(std::string_view address);

}  // namespace platform
