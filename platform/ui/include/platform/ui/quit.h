#pragma once

#include "platform/export.h"

namespace platform::ui {

// The system's PostQuitMessage: asks the UI thread to leave its loops. The
// request stays pending for the rest of the process: the modal loops that run
// when it arrives end (their dialogs give -1), and every modal dialog or
// message loop started afterwards ends at once the same way, so a program
// that decides to quit in the middle of its start-up runs no further window.
// Any thread may call it.
PLATFORM_API void PostQuitMessage(int code);
PLATFORM_API bool IsQuitPending();
PLATFORM_API int PendingQuitCode();

}  // namespace platform::ui
