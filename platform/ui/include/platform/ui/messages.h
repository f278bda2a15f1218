#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/types.h"

namespace platform::ui {

// Message ids keep the numbers the system's windows exchange, so ids stored in
// settings or sent by other programs still match.
constexpr std::uint32_t WM_NULL = 0x0000;
constexpr std::uint32_t WM_CREATE = 0x0001;
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_MOVE = 0x0003;
// wParam the kind (SIZE_*), lParam the client width and height.
constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr unsigned SIZE_RESTORED = 0;
constexpr unsigned SIZE_MINIMIZED = 1;
constexpr unsigned SIZE_MAXIMIZED = 2;
// A top-level window's edge is dragged: wParam the edge (WMSZ_*), lParam a
// Rect* in screen coordinates that the handler may change; the window takes
// the rectangle as the handler leaves it.
constexpr std::uint32_t WM_SIZING = 0x0214;
constexpr unsigned WMSZ_LEFT = 1;
constexpr unsigned WMSZ_RIGHT = 2;
constexpr unsigned WMSZ_TOP = 3;
constexpr unsigned WMSZ_TOPLEFT = 4;
constexpr unsigned WMSZ_TOPRIGHT = 5;
constexpr unsigned WMSZ_BOTTOM = 6;
constexpr unsigned WMSZ_BOTTOMLEFT = 7;
constexpr unsigned WMSZ_BOTTOMRIGHT = 8;
// A top-level window is about to take a new position (the toolkit's or the
// user's move): lParam a WindowPos*; a handler that adds SWP_NOMOVE keeps the
// window where it was.
constexpr std::uint32_t WM_WINDOWPOSCHANGING = 0x0046;
constexpr unsigned SWP_NOSIZE = 0x0001;
constexpr unsigned SWP_NOMOVE = 0x0002;
struct WindowPos {
    Hwnd hwnd = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    unsigned flags = 0;
};
constexpr std::uint32_t WM_SETFOCUS = 0x0007;
constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
constexpr std::uint32_t WM_ENABLE = 0x000A;
constexpr std::uint32_t WM_SETTEXT = 0x000C;
constexpr std::uint32_t WM_GETTEXT = 0x000D;
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
constexpr std::uint32_t WM_SHOWWINDOW = 0x0018;
// wParam WA_ACTIVE (1) when a top-level window gains the input, WA_INACTIVE (0) when it loses it.
constexpr std::uint32_t WM_ACTIVATE = 0x0006;
constexpr unsigned WA_INACTIVE = 0;
constexpr unsigned WA_ACTIVE = 1;
constexpr std::uint32_t WM_HELP = 0x0053;
// A control tells its parent of an event: wParam the control id, lParam the code (TCN_*).
constexpr std::uint32_t WM_NOTIFY = 0x004E;
constexpr std::uint32_t WM_SETCURSOR = 0x0020;
constexpr std::uint32_t WM_DRAWITEM = 0x002B;
constexpr std::uint32_t WM_COPYDATA = 0x004A;
constexpr std::uint32_t WM_NCPAINT = 0x0085;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_CHAR = 0x0102;
constexpr std::uint32_t WM_INITDIALOG = 0x0110;
constexpr std::uint32_t WM_COMMAND = 0x0111;
constexpr std::uint32_t WM_TIMER = 0x0113;
constexpr std::uint32_t WM_CTLCOLOREDIT = 0x0133;
constexpr std::uint32_t WM_CTLCOLORBTN = 0x0135;
constexpr std::uint32_t WM_CTLCOLORDLG = 0x0136;
constexpr std::uint32_t WM_CTLCOLORSTATIC = 0x0138;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
constexpr std::uint32_t WM_MOUSEHOVER = 0x02A1;
constexpr std::uint32_t WM_MOUSELEAVE = 0x02A3;
constexpr std::uint32_t WM_USER = 0x0400;

// Mouse-message key flags (wParam).
constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_RBUTTON = 0x0002;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;

// WM_COMMAND notification codes (high word of wParam; the low word is the
// control id and lParam the control's handle).
constexpr unsigned BN_CLICKED = 0;
constexpr unsigned STN_CLICKED = 0;
constexpr unsigned STN_DBLCLK = 1;
constexpr unsigned EN_SETFOCUS = 0x0100;
constexpr unsigned EN_KILLFOCUS = 0x0200;
constexpr unsigned EN_CHANGE = 0x0300;
constexpr unsigned CBN_SELCHANGE = 1;

// WM_GETDLGCODE: a dialog asks the control with the focus which keys it keeps
// for itself before the dialog acts on Enter and Escape (wParam: the key).
// The standard answer of an edit or a combo box is DLGC_WANTCHARS |
// DLGC_WANTARROWS; a control that answers DLGC_WANTALLKEYS gets Enter and
// Escape itself and the dialog neither presses IDOK nor IDCANCEL.
constexpr std::uint32_t WM_GETDLGCODE = 0x0087;
constexpr unsigned DLGC_WANTARROWS = 0x0001;
constexpr unsigned DLGC_WANTTAB = 0x0002;
constexpr unsigned DLGC_WANTALLKEYS = 0x0004;
constexpr unsigned DLGC_WANTCHARS = 0x0080;

// A message as a window receives it. A message that carries a text or bytes
// carries its own copy: the sender may change or free its buffer at once.
struct Message {
    Hwnd hwnd = 0;
    std::uint32_t id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::string text;                // GBK; set by PostTextMessage / SendTextMessage
    std::vector<std::uint8_t> data;  // WM_COPYDATA bytes
    // The process that sent it, when another one did (its id as the kernel
    // gives it for the connection); 0 for a message of this process.
    std::uint32_t senderPid = 0;
};

// Queue a message for the window's thread (the UI thread), from any thread.
// A handle of another process is reached over its local socket. False when the
// window does not exist (or the other process cannot be reached).
PLATFORM_API bool PostMessage(Hwnd hwnd, std::uint32_t id, WParam wParam = 0, LParam lParam = 0);
// The same with a copy of `text` in Message::text.
PLATFORM_API bool PostTextMessage(Hwnd hwnd, std::uint32_t id, const std::string& text, WParam wParam = 0,
                                  LParam lParam = 0);

// Run the window's handler and return its result. On the UI thread the
// handler runs at once; from another thread the call is queued for the UI
// thread and the caller waits for the result (0 when the window is gone).
PLATFORM_API LResult SendMessage(Hwnd hwnd, std::uint32_t id, WParam wParam = 0, LParam lParam = 0);
PLATFORM_API LResult SendTextMessage(Hwnd hwnd, std::uint32_t id, const std::string& text, WParam wParam = 0,
                                     LParam lParam = 0);
// As SendMessage, but gives up after `timeout` (nullopt: timed out or no window).
PLATFORM_API std::optional<LResult> SendMessageTimeout(Hwnd hwnd, std::uint32_t id, WParam wParam,
                                                       LParam lParam, std::chrono::milliseconds timeout);

// WM_COPYDATA: wParam = sender, lParam = the kind (the record's dwData), the
// bytes in Message::data. Sent, as the system sends it; the handler's result
// comes back (0 when the window is gone).
PLATFORM_API LResult SendCopyData(Hwnd to, Hwnd from, std::uintptr_t kind,
                                  const std::vector<std::uint8_t>& bytes);

// Whether the handle names a live window (in this or another process).
PLATFORM_API bool IsWindow(Hwnd hwnd);
// The process that owns a handle.
constexpr std::uint32_t ProcessOfWindow(Hwnd hwnd) {
    return std::uint32_t(hwnd >> 32);
}

// Work for the UI thread: queued, or queued and waited for. A worker that must
// touch a window does it through these (or by posting a message). Queued work
// whose code lies in a library still waiting when that library is freed (by
// its last platform::Module) is dropped, not run: its windows are gone by then.
PLATFORM_API void RunOnUiThread(std::function<void()> work);
PLATFORM_API void RunOnUiThreadAndWait(const std::function<void()>& work);

}  // namespace platform::ui
