#pragma once

#include <chrono>
#include <functional>

#include "platform/export.h"

namespace platform::ui {

// The layer owns the one application object of the process. It is made by the
// first call that needs it, on the calling thread, which from then on is the
// UI thread: every window is created and handled there.
PLATFORM_API void InitUi();
PLATFORM_API bool IsUiThread();

// Runs the message loop until QuitMessageLoop; returns its code.
PLATFORM_API int RunMessageLoop();
PLATFORM_API void QuitMessageLoop(int code = 0);

// Handles what is queued now (posted messages, timers, paints) and returns.
PLATFORM_API void PumpMessages();
// Handles messages until `done` holds or `timeout` passes; returns `done()`.
PLATFORM_API bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// Handles messages for the given time.
PLATFORM_API void PumpMessagesFor(std::chrono::milliseconds time);

}  // namespace platform::ui
