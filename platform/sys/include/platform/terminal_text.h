#pragma once

#include <string>
#include <string_view>

#include "platform/export.h"

namespace platform {

// The character set of the terminal the user reads, from the locale the
// environment names (LC_ALL, LC_CTYPE, LANG). The plain "C" or "POSIX" locale
// counts as UTF-8, as today's terminals are.
PLATFORM_API std::string TerminalCharset();

// A text of the system's code page (GBK) converted for the terminal: what a
// tool, a screens program or a simulator prints for a person.
PLATFORM_API std::string GbkToTerminal(std::string_view gbk);

}  // namespace platform
