#pragma once

#include <functional>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/types.h"

namespace platform::ui {

// Button sets and icons of message boxes (combine one of each).
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x02;
constexpr unsigned MB_YESNOCANCEL = 0x03;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_RETRYCANCEL = 0x05;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_DEFBUTTON2 = 0x100;

// What a box was asked to show.
struct MessageBoxCall {
    Hwnd owner = 0;
    std::string text;     // GBK
    std::string caption;  // GBK
    unsigned flags = 0;
};

// Shows a modal box and returns the button pressed (IDOK, IDCANCEL, IDYES...).
// From a worker thread the box is shown on the UI thread and the worker waits.
// Once the program is quitting (PostQuitMessage, quit.h) a box returns 0 at
// once without showing, and a box that is open when the quit comes ends with 0.
PLATFORM_API int MessageBox(Hwnd owner, const std::string& text, const std::string& caption, unsigned flags);

// Tests answer boxes through a hook; it returns the button to press. Returns
// the previous hook. Without a hook on a display-less (offscreen) platform the
// default button is answered at once, so nothing waits for a user.
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
PLATFORM_API MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

}  // namespace platform::ui
