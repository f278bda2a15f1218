#pragma once

#include <functional>

#include "platform/export.h"

namespace platform {

// Ends the process at once with the status, as the system's ExitProcess: no
// static destructors run (threads of loaded modules may still be inside their
// code); the hooks registered below run first, then the C streams are flushed.
[[noreturn]] PLATFORM_API void ExitProcess(int status);

// Work that must happen even on ExitProcess (a socket file to remove). Hooks run
// in reverse order of registration. The number names the hook for removal.
PLATFORM_API int AtProcessExit(std::function<void()> hook);

// Takes a hook back: a library whose code a hook runs removes it before it is
// unloaded, so ExitProcess never calls into freed code. Unknown numbers do nothing.
PLATFORM_API void RemoveProcessExitHook(int id);

}  // namespace platform
