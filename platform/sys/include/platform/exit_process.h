#pragma once

#include <functional>

#include "platform/export.h"

namespace platform {

// Ends the process at once with the status, as the system's ExitProcess: no
// static destructors run (threads of loaded modules may still be inside their
// code); the hooks registered below run first, then the C streams are flushed.
[[noreturn]] PLATFORM_API void ExitProcess(int status);

// Work that must happen even on ExitProcess (a socket file to remove). Hooks run
// in reverse order of registration.
PLATFORM_API void AtProcessExit(std::function<void()> hook);

}  // namespace platform
