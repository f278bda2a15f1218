#pragma once

// Toolkit-side pieces shared by the layer's sources; never installed.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <QFont>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"
#include "platform/ui/image.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

class QCursor;
class QDialog;
class QPrinter;

namespace platform::ui {
class Dialog;
}

namespace platform::ui::detail {

QString FromGbk(std::string_view gbk);
std::string ToGbk(const QString& text);

// Widgets get no accessible interface built until an assistive technology
// becomes active (accessibility.cpp).
void QuietAccessibilityWhileUnused();

inline QColor ToQColor(ColorRef c) {
    return QColor(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
}
inline ColorRef FromQColor(const QColor& c) {
    return Rgb(unsigned(c.red()), unsigned(c.green()), unsigned(c.blue()));
}
inline QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}
inline Rect FromQRect(const QRect& r) {
    return Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

QFont ToQFont(const LogFont& lf);
// How far above the ascent it reports the installed CJK face draws its
// characters (the system's 宋体 reports their full height). Kept per font on
// the UI thread: every static made and every list row asks it.
int InkAboveAscent(const QFont& font);

// A4 portrait on the default printer, or the next PDF beside a file printer.
std::unique_ptr<QPrinter> MakeDefaultPrinter(const std::string& docName);

// The application object and the UI thread's message dispatcher.
void EnsureApp();
// The application is made. Until then this process has no window, and a call
// that only looks for one says so without making it: making it would make the
// caller's thread (a worker's, say) the UI thread.
bool AppMade();
// The layer's own work (its code stays loaded).
void PostToUi(std::function<void()> work);
// Work of the caller's library: dropped when that library is freed.
void PostLibraryWork(std::function<void()> work);
// The widget the key press being handled went to first (the one with the focus).
QWidget* KeyPressTarget();

// Handles of this process.
Hwnd RegisterWindow(Window::Impl* impl);
void UnregisterWindow(Hwnd hwnd);  // UI thread; frees the window's hot keys too
void ReleaseHotKeys(Hwnd hwnd);    // input_hooks.cpp: its keys and their X grabs
Window::Impl* LookupWindow(Hwnd hwnd);  // UI thread
bool HandleExists(Hwnd hwnd);           // any thread
Hwnd HandleOf(const QWidget* w);        // the window of a toolkit widget (or its nearest window ancestor)
Hwnd OwnHandle(const QWidget* w);       // the window of this very widget, 0 if none (UI thread)
void SetOwnHandle(const QWidget* w, Hwnd hwnd);  // a host widget's window, made or gone

// Local messaging, used by the socket server for messages of other processes.
bool PostLocal(Message msg);
LResult SendLocal(Message msg);

// Messages to a window of another process, over its local socket.
enum class RemoteKind : std::uint8_t { Post = 1, Send = 2, CopyData = 3, IsWindow = 4, WindowOp = 5 };
std::optional<LResult> SendRemote(RemoteKind kind, const Message& msg, int timeoutMs);
void StartRemoteServer();
// The other processes of the user that listen for messages.
std::vector<std::uint32_t> RemoteProcesses();
// A query or command on a top-level window of this process (top_level.cpp);
// msg.id names the operation.
LResult ServeWindowOp(const Message& msg);
// Such an operation on a window of this process (on the UI thread) or of
// another one (over its socket); nothing when it cannot be reached.
std::optional<LResult> RunWindowOp(std::uint32_t op, Hwnd hwnd, WParam w = 0, const std::string& text = {});
// The window's offscreen rendering written to a PNG file by its own process.
bool RenderWindowToPng(Hwnd hwnd, const std::string& file);
// The display's id of the window's shown top-level window; 0 when hidden or unknown.
std::uint64_t NativeWindowId(Hwnd hwnd);
// The modal runs on the UI thread's stack (innermost last): Dialog::DoModal's
// loops, which a quit ends, and the system boxes' exec (ExecModal).
void RegisterModalLoop(void* loop, Dialog* dialog);
void UnregisterModalLoop(void* loop);
void ExitModalLoops(int code);
int ExecModal(QDialog& dialog);

// While it lives, hiding `w` is the system's SetWindowPos(SWP_HIDEWINDOW)
// (a modal dialog's end, a destroy): no WM_SHOWWINDOW to it or to the windows
// inside it. ShowWindow keeps sending it.
class QuietHide {
public:
    explicit QuietHide(const QWidget* w);
    ~QuietHide();
    QuietHide(const QuietHide&) = delete;
    QuietHide& operator=(const QuietHide&) = delete;

private:
    const QWidget* outer_;
};
// Whether `w` is hidden under a QuietHide, itself or with an ancestor.
bool HidingQuietly(const QWidget* w);

// The screen point GetMessagePos gives until the next mouse message (a report
// that comes from outside the program's windows, such as the tray icon's).
void SetMessagePos(Point at);

// Starts a caption drag of the window's top-level window (WM_NCLBUTTONDOWN, HTCAPTION).
void BeginCaptionDrag(Window::Impl* impl);

QImage& ImageOf(Image& image);
const QImage& ImageOf(const Image& image);
// The file of a resource as the module holding `caller` sees it (its own
// table first); no miss is counted.
std::optional<std::filesystem::path> FindResource(ResourceKind kind, int id, const void* caller);
// A cursor picture by resource id and the file it came from (two modules
// may give one id different files); a miss is counted.
std::optional<std::filesystem::path> LoadCursorPicture(int resourceId, QCursor& out, const void* caller);
// A drawing surface over a painter that stays the caller's (dc.cpp).
std::unique_ptr<Dc> MakePainterDc(QPainter* painter);

}  // namespace platform::ui::detail

namespace platform::ui {

// A toolkit widget's link to its window object; set by the widget factories.
struct Window::Impl {
    Window* owner = nullptr;
    Window::Kind kind = Window::Kind::Plain;
    QPointer<QWidget> widget;
    // Read by any thread (a worker posting to its window); 0 once the window is gone.
    std::atomic<Hwnd> hwnd{0};
    int id = 0;
    std::uint32_t style = 0;
    // The toolkit object belongs to its parent's (an editable combo's edit):
    // it goes with that one, never on its own.
    bool toolkitOwned = false;
    // Set while the parent's destroy destroys it: the parent's toolkit
    // object, about to go, takes it along, so it needs no deletion of its own.
    bool goesWithParent = false;
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    // The standard behaviour of the message being handled (Default()).
    std::function<LResult()> defaultFn;

    std::map<std::uintptr_t, int> timers;  // id -> toolkit timer id
    bool trackLeave = false;
    bool trackHover = false;
    int hoverMs = 400;
    int hoverTimer = 0;
    bool mouseInside = false;

    // Drawing outside painting, kept over the window until invalidated.
    QImage overlay;
    // The painter of the paint in progress, opened on first use.
    std::unique_ptr<QPainter> painter;
    bool inPaint = false;
    QPaintEvent* paintEvent = nullptr;
    // A solid fill of the paint in progress (erase or paint) took all of it.
    bool paintCovered = false;

    ColorRef background = 0;
    bool hasBackground = false;
    Region region;
    std::string tooltip;
    int tooltipDelay = -1;
    std::optional<ColorRef> tooltipColor;
    HCursor cursor = 0;
    std::optional<Brush> ctlBrush;  // the answer of the last WM_CTLCOLOR* handled
    // A dialog's template font where it is not the system's: the standard
    // controls made in the dialog are given it (WM_SETFONT).
    std::optional<LogFont> controlFont;

    QPainter* PaintPainter();
    void EndPaintPainter();
};

}  // namespace platform::ui
