#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <optional>

#include "platform/ui/gdi.h"
#include "platform/ui/messages.h"
#include "platform/ui/types.h"

namespace platform::ui {

class Dc;
class Image;

// Window styles used by the system's windows.
constexpr std::uint32_t WS_CHILD = 0x40000000;
constexpr std::uint32_t WS_POPUP = 0x80000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;
constexpr std::uint32_t WS_DISABLED = 0x08000000;
constexpr std::uint32_t WS_CAPTION = 0x00C00000;
constexpr std::uint32_t WS_SYSMENU = 0x00080000;
constexpr std::uint32_t WS_TABSTOP = 0x00010000;
constexpr std::uint32_t WS_BORDER = 0x00800000;
constexpr std::uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
// Control styles (meaning depends on the control).
constexpr std::uint32_t SS_NOTIFY = 0x00000100;
constexpr std::uint32_t BS_OWNERDRAW = 0x0000000B;
constexpr std::uint32_t ES_PASSWORD = 0x0020;
constexpr std::uint32_t ES_READONLY = 0x0800;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// TrackMouseEvent flags.
constexpr unsigned TME_HOVER = 0x00000001;
constexpr unsigned TME_LEAVE = 0x00000002;
constexpr unsigned HOVER_DEFAULT = 0xFFFFFFFF;

// WM_CTLCOLOR kinds.
constexpr unsigned CTLCOLOR_EDIT = 1;
constexpr unsigned CTLCOLOR_BTN = 3;
constexpr unsigned CTLCOLOR_DLG = 4;
constexpr unsigned CTLCOLOR_STATIC = 6;

// Cursors: a handle into the layer's cursor table (0 none).
using HCursor = std::int32_t;
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_HAND = 32649;
// A system cursor by id (IDC_*); 0 for an unknown id.
PLATFORM_API HCursor LoadCursor(int systemId);
// A cursor from the resource table (its picture file); 0 when the id is unknown.
PLATFORM_API HCursor LoadCursorResource(int resourceId);
// The cursor shown over the window that has the mouse; returns the previous one.
PLATFORM_API HCursor SetCursor(HCursor cursor);
PLATFORM_API HCursor GetCursor();

class Window;
// The window object of a handle of this process; nullptr when there is none.
PLATFORM_API Window* FromHandle(Hwnd hwnd);
PLATFORM_API Hwnd GetFocus();
// Screen position of the mouse at the last mouse message (GetMessagePos).
PLATFORM_API Point GetMessagePos();
PLATFORM_API Hwnd GetCapture();
// Whether a key (virtual-key code) is down now, as the program's windows saw
// it: negative while it is held, as the system's GetKeyState answers.
PLATFORM_API short GetKeyState(unsigned vk);
PLATFORM_API void ReleaseCapture();

// A window of the system: a top-level window, a child window or, through the
// derived classes, a dialog or a standard control. Messages reach WindowProc,
// whose default calls the On... handler of the message; a handler that wants
// the standard behaviour as well calls Default(), as the system's handlers do.
// Windows live on the UI thread: create, use and destroy them there only; a
// worker reaches one by posting or sending to its handle.
class PLATFORM_API Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window. `parent` may be null for a top-level window; a child
    // needs WS_CHILD. Calls OnCreate; false when it returns -1.
    bool Create(const std::string& text, std::uint32_t style, const Rect& rect, Window* parent, int id = 0);
    void DestroyWindow();

    // Any thread may read the handle (to post to the window); all else is for the UI thread.
    Hwnd GetSafeHwnd() const;
    bool IsWindow() const { return GetSafeHwnd() != 0; }
    Window* GetParent() const;
    Hwnd GetParentHwnd() const;
    int GetDlgCtrlID() const;
    // A new control id (a modeless dialog made as a child has none of its own).
    void SetDlgCtrlID(int id);
    Window* GetDlgItem(int id) const;
    // The visible child under a point in client coordinates (or null).
    Window* ChildWindowFromPoint(Point pt) const;
    std::uint32_t GetStyle() const;
    void ModifyStyle(std::uint32_t remove, std::uint32_t add);

    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;

    // Geometry: client rectangles start at (0, 0); window rectangles are in
    // screen coordinates.
    Rect GetClientRect() const;
    Rect GetWindowRect() const;
    void ScreenToClient(Rect& r) const;
    void ScreenToClient(Point& p) const;
    void ClientToScreen(Rect& r) const;
    void ClientToScreen(Point& p) const;
    // Position in the parent's client coordinates (screen for top-level windows).
    void MoveWindow(int x, int y, int width, int height, bool repaint = true);
    void MoveWindow(const Rect& r, bool repaint = true) {
        MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint);
    }
    void CenterOnScreen();

    // SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_MAXIMIZE, SW_MINIMIZE, SW_RESTORE
    // (a maximised or minimised top-level window back to its normal size).
    void ShowWindow(int cmd);
    bool IsZoomed() const;
    bool IsIconic() const;
    // A drag of a top-level window's edge (WMSZ_*) to `proposed` (screen
    // coordinates): WM_SIZING may correct the rectangle, which the window takes.
    void SizeFromEdge(unsigned edge, Rect proposed);
    // A top-level window's opacity, 0 to 255 (SetLayeredWindowAttributes with LWA_ALPHA).
    void SetOpacity(unsigned char alpha);
    unsigned char GetOpacity() const;
    // A top-level window above all others that are not (HWND_TOPMOST), or back.
    void SetTopMost(bool topMost);
    bool IsTopMost() const;
    // Brings a top-level window to the front and gives it the input.
    void SetForegroundWindow();
    bool IsWindowVisible() const;
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;

    // Marks the area for repainting (nullptr: all). Drawing done outside a
    // paint (ClientDc) in the area is wiped by the repaint, as on the system.
    void Invalidate(bool erase = true);
    void InvalidateRect(const Rect* r, bool erase = true);
    // Paints the invalid area now.
    void UpdateWindow();
    void RedrawWindow();

    void SetFocus();
    bool HasFocus() const;
    void SetCapture();

    // Timers deliver WM_TIMER with the id; setting an id again restarts it.
    void SetTimer(std::uintptr_t id, unsigned elapseMs);
    void KillTimer(std::uintptr_t id);

    // Asks for WM_MOUSELEAVE (once, when the mouse leaves) and WM_MOUSEHOVER
    // (once, after the mouse rests hoverMs over the window).
    bool TrackMouseEvent(unsigned flags, unsigned hoverMs = HOVER_DEFAULT);

    // The window takes over the region; an empty region removes it.
    void SetWindowRgn(const Region& region, bool redraw = true);
    bool HasWindowRgn() const;
    bool WindowRgnContains(Point pt) const;

    void SetToolTip(const std::string& text, int delayMs = -1);
    std::string GetToolTip() const;
    int GetToolTipDelay() const;
    // The tool tip's text colour (TTM_SETTIPTEXTCOLOR); the standard one until set.
    void SetToolTipTextColor(ColorRef color);
    std::optional<ColorRef> GetToolTipTextColor() const;

    // The window's client area as it draws now, its children included.
    Image PrintClient() const;

    LResult SendMessage(std::uint32_t id, WParam w = 0, LParam l = 0);
    bool PostMessage(std::uint32_t id, WParam w = 0, LParam l = 0);

    // Class background: the colour the default erase fills with.
    void SetBackgroundColor(ColorRef color);

    // Every message passes here; the default calls the handler of the message.
    virtual LResult WindowProc(const Message& msg);
    // The toolkit object behind a window; derived controls choose theirs.
    enum class Kind { Plain, Dialog, Button, Static, Edit, Combo, Progress, RichText, ListBox };
    struct Impl;
    Impl* impl() const { return impl_.get(); }

protected:
    // The standard behaviour for the message being handled.
    LResult Default();

    virtual int OnCreate() { return 0; }
    virtual void OnDestroy() {}
    virtual void OnPaint();
    virtual bool OnEraseBkgnd(Dc& dc);
    virtual void OnNcPaint() { Default(); }
    virtual void OnSize(unsigned /*type*/, int /*cx*/, int /*cy*/) { Default(); }
    virtual void OnShowWindow(bool /*show*/, unsigned /*status*/) { Default(); }
    virtual void OnClose();
    virtual void OnTimer(std::uintptr_t /*id*/) { Default(); }
    virtual void OnSetFocus(Hwnd /*old*/) { Default(); }
    virtual void OnKillFocus(Hwnd /*next*/) { Default(); }
    virtual void OnEnable(bool /*enable*/) { Default(); }
    virtual bool OnSetCursor(Hwnd /*wnd*/, unsigned /*hitTest*/, unsigned /*message*/) {
        return Default() != 0;
    }
    virtual void OnMouseMove(unsigned /*flags*/, Point /*pt*/) { Default(); }
    virtual void OnLButtonDown(unsigned /*flags*/, Point /*pt*/) { Default(); }
    virtual void OnLButtonUp(unsigned /*flags*/, Point /*pt*/) { Default(); }
    virtual void OnLButtonDblClk(unsigned /*flags*/, Point /*pt*/) { Default(); }
    virtual void OnRButtonDown(unsigned /*flags*/, Point /*pt*/) { Default(); }
    virtual void OnRButtonUp(unsigned /*flags*/, Point /*pt*/) { Default(); }
    virtual void OnMouseHover(unsigned /*flags*/, Point /*pt*/) { Default(); }
    virtual void OnMouseLeave() { Default(); }
    // Virtual-key code (the system's numbering for letters, digits and the
    // common keys) and GBK character code (one byte, or lead byte << 8 | trail).
    virtual void OnKeyDown(unsigned /*vk*/, unsigned /*repeat*/, unsigned /*flags*/) { Default(); }
    virtual void OnKeyUp(unsigned /*vk*/, unsigned /*repeat*/, unsigned /*flags*/) { Default(); }
    virtual void OnChar(unsigned /*ch*/, unsigned /*repeat*/, unsigned /*flags*/) { Default(); }
    // WM_COMMAND: id is the control id, code the notification; true if handled.
    virtual bool OnCommand(unsigned /*id*/, unsigned /*code*/, Hwnd /*control*/) { return false; }
    // WM_CTLCOLOR*: a child control (or the dialog itself, CTLCOLOR_DLG) is
    // about to paint. Set the text colour or background mode on `dc` and return
    // a brush for the background, or nothing for the standard colours.
    virtual std::optional<Brush> OnCtlColor(Dc& /*dc*/, Window* /*child*/, unsigned /*ctlColor*/) {
        return std::nullopt;
    }
    virtual LResult OnCopyData(Hwnd /*from*/, std::uintptr_t /*kind*/,
                               const std::vector<std::uint8_t>& /*bytes*/) {
        return 0;
    }

    explicit Window(Kind kind);

private:
    friend struct WindowAccess;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::ui
