// Top-level windows by handle across processes, the work area and caption drags.

#include "platform/ui/top_level.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include "internal.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"

namespace platform::ui {

namespace {

// Operations that RunLocal carries out. The numbers travel between processes as the message id, so
// both sides must agree on them; renumbering breaks a pair of processes built from different
// sources. Position and size are separate operations because one 64-bit result has room for just
// two 32-bit values.
enum WindowOp : std::uint32_t {
    FindTitle = 1,
    LastPopup = 2,
    Iconic = 3,
    Visible = 4,
    Show = 5,
    Foreground = 6,
    ChildById = 7,
    RectTopLeft = 8,  // x in the low, y in the high 32 bits
    RectSize = 9,
    FirstTopLevel = 10,
    ToolWindow = 11,
    NativeId = 12,   // the display's id of the window's top-level window
    RenderPng = 13,  // the window's offscreen rendering into the PNG file named by the text
};

// A registered top-level widget of this process (not a child, not a toolkit helper).
QWidget* TopLevelOf(Hwnd hwnd) {
    Window::Impl* impl = detail::LookupWindow(hwnd);
    // A child control's handle ends here as null, so operations that go through this function
    // answer 0 for it.
    if (!impl || !impl->widget || !impl->widget->isWindow()) return nullptr;
    return impl->widget;
}

bool OwnedBy(const QWidget* popup, const QWidget* owner) {
    // The walk starts at the popup itself, so a widget counts as owned by itself; LastPopup
    // excludes that case before calling.
    for (const QWidget* w = popup; w; w = w->parentWidget())
        if (w == owner) return true;
    return false;
}

// Touches widgets, so it must run on the UI thread. The branches are ordered by what the handle
// has to be: the two searches ignore it, the next group accepts child windows too, and the switch
// needs a top-level window. The answer 0 stands for "not found" as well as for "no".
LResult RunLocal(std::uint32_t op, Hwnd hwnd, WParam w, const std::string& text) {
    if (op == FindTitle) {
        Hwnd hidden = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            const Hwnd h = detail::OwnHandle(top);
            if (!h || detail::ToGbk(top->windowTitle()) != text) continue;
            // A visible match wins at once. The first hidden one is only remembered, and returned
            // when no visible window has the title.
            if (top->isVisible()) return LResult(h);
            if (!hidden) hidden = h;
        }
        return LResult(hidden);
    }
    if (op == FirstTopLevel) {
        Hwnd hidden = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            const Hwnd h = detail::OwnHandle(top);
            // Windows with a parent, such as owned dialogs, are passed over: a main window is
            // wanted here.
            if (!h || top->parentWidget()) continue;
            if (top->isVisible()) return LResult(h);
            if (!hidden) hidden = h;
        }
        return LResult(hidden);
    }
    if (op == ChildById || op == RectTopLeft || op == RectSize || op == RenderPng || op == NativeId) {
        Window* win = FromHandle(hwnd);
        if (!win) return 0;
        if (op == RenderPng) return win->PrintClient().SavePng(text) ? 1 : 0;
        if (op == NativeId) {
            QWidget* w = win->impl()->widget;
            // winId() would create a native window for a widget that has none yet; a visible one
            // already has it.
            return w && w->window()->isVisible() ? LResult(w->window()->winId()) : 0;
        }
        if (op == ChildById) {
            Window* child = win->GetDlgItem(int(w));
            return child ? LResult(child->GetSafeHwnd()) : 0;
        }
        const Rect r = win->GetWindowRect();
        // Narrowed to unsigned 32 bits before packing: a left edge of -5 becomes 0xFFFFFFFB, where
        // sign extension would fill the upper half and destroy the top edge. GetWindowRect
        // reverses this.
        const auto lo = std::uint32_t(op == RectTopLeft ? r.left : r.Width());
        const auto hi = std::uint32_t(op == RectTopLeft ? r.top : r.Height());
        return LResult(std::uint64_t(hi) << 32 | lo);
    }
    QWidget* top = TopLevelOf(hwnd);
    if (!top) return 0;
    switch (op) {
        case LastPopup: {
            QWidget* modal = QApplication::activeModalWidget();
            // Only a modal window in the owner chain of this one counts; without one the answer is
            // the window itself.
            if (modal && modal != top && OwnedBy(modal, top)) {
                Hwnd h = detail::HandleOf(modal);
                if (h) return LResult(h);
            }
            return LResult(hwnd);
        }
        case Iconic:
            return top->isMinimized() ? 1 : 0;
        case Visible:
            return top->isVisible() ? 1 : 0;
        case Show:
            if (Window* win = FromHandle(hwnd)) win->ShowWindow(int(w));
            // Tells that the window was found, not whether it was visible before.
            return 1;
        case ToolWindow:
            return top->windowFlags().testFlag(Qt::Tool) ? 1 : 0;
        case Foreground:
            top->raise();
            top->activateWindow();
            return 1;
        default:
            return 0;
    }
}

}  // namespace

namespace detail {

// On this process's UI thread, or over the other process's socket.
std::optional<LResult> RunWindowOp(std::uint32_t op, Hwnd hwnd, WParam w, const std::string& text) {
    // An empty result means there was no handle or no answer from the other process, while 0 is an
    // answer. Most callers fold the two together with value_or(0).
    if (!hwnd) return std::nullopt;
    if (ProcessOfWindow(hwnd) == std::uint32_t(QCoreApplication::applicationPid())) {
        if (!AppMade()) return 0;  // as for a window not found
        LResult r = 0;
        // Waiting is what allows the lambda to capture locals by reference.
        RunOnUiThreadAndWait([&] { r = RunLocal(op, hwnd, w, text); });
        return r;
    }
    // The operation takes the place of the message id and its argument that of wParam;
    // ServeWindowOp unpacks them in the same way.
    Message m{hwnd, op, w, 0, text, {}};
    return detail::SendRemote(detail::RemoteKind::WindowOp, m, op == RenderPng ? 10000 : 2000);
}

bool RenderWindowToPng(Hwnd hwnd, const std::string& file) {
    return RunWindowOp(RenderPng, hwnd, 0, file).value_or(0) != 0;
}

std::uint64_t NativeWindowId(Hwnd hwnd) {
    return std::uint64_t(RunWindowOp(NativeId, hwnd, 0, {}).value_or(0));
}

LResult ServeWindowOp(const Message& msg) {
    // Calls RunLocal directly, without the switch of threads that RunWindowOp makes, so the caller
    // has to be on the UI thread already.
    return RunLocal(msg.id, msg.hwnd, msg.wParam, msg.text);
}

}  // namespace detail

Hwnd FindWindow(const std::string& title) {
    // A handle carries its process id in the upper 32 bits. With the lower half zero it names no
    // window, only the process that is to search: pid 5 gives 0x500000000.
    const Hwnd self = Hwnd(QCoreApplication::applicationPid()) << 32;
    if (auto h = detail::RunWindowOp(FindTitle, self, 0, title); h && *h) return Hwnd(*h);
    // Another process's answer names one of its own windows; a process that
    // has gone leaves only its socket file, which refuses the connection.
    for (std::uint32_t pid : detail::RemoteProcesses()) {
        auto h = detail::RunWindowOp(FindTitle, Hwnd(pid) << 32, 0, title);
        if (h && *h && ProcessOfWindow(Hwnd(*h)) == pid) return Hwnd(*h);
    }
    return 0;
}

Hwnd TopLevelWindowOfProcess(std::uint32_t pid) {
    // Pid 0 would make a null handle, which RunWindowOp refuses anyway.
    if (pid == 0) return 0;
    const auto h = detail::RunWindowOp(FirstTopLevel, Hwnd(pid) << 32);
    return h && ProcessOfWindow(Hwnd(*h)) == pid ? Hwnd(*h) : 0;
}

void SetToolWindow(Hwnd hwnd) {
    // Changes only windows of this process; a handle from elsewhere is ignored, not forwarded.
    if (ProcessOfWindow(hwnd) != std::uint32_t(QCoreApplication::applicationPid()) || !detail::AppMade())
        return;
    RunOnUiThreadAndWait([&] {
        if (QWidget* top = TopLevelOf(hwnd)) {
            const bool shown = top->isVisible();
            top->setWindowFlag(Qt::Tool, true);  // the toolkit hides a window whose flags change
            if (shown) top->show();
        }
    });
}

void SetAppWindow(Hwnd hwnd) {
    if (!detail::AppMade()) return;
    // Calls itself again on the UI thread, where this test passes and the work below is done.
    if (!IsUiThread()) return RunOnUiThreadAndWait([hwnd] { SetAppWindow(hwnd); });
    QWidget* top = TopLevelOf(hwnd);
    if (!top) return;
    // Set before the early return, so that HasTaskbarButton finds the mark on every owned window,
    // whatever its type.
    top->setProperty("platform_ui_appwindow", true);
    if (!top->parentWidget() || (top->windowFlags() & Qt::WindowType_Mask) != Qt::Dialog) return;
    // An owned dialog is a transient window the taskbar leaves out; a plain
    // window of the same owner gets its button.
    const bool shown = top->isVisible();
    // Only the type bits are replaced; hints such as a missing frame or staying on top survive.
    // Visibility was noted beforehand because the change hides the window.
    top->setWindowFlags((top->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    if (shown) top->show();
}

bool HasTaskbarButton(Hwnd hwnd) {
    if (!detail::AppMade()) return false;
    bool button = false;
    // Worked out from the widget's state, not asked of the desktop: a tool window has no button, a
    // window without an owner has one, and an owned window has one only after SetAppWindow marked
    // it.
    RunOnUiThreadAndWait([&] {
        QWidget* top = TopLevelOf(hwnd);
        if (!top || top->windowFlags().testFlag(Qt::Tool)) return;
        button = !top->parentWidget() || top->property("platform_ui_appwindow").toBool();
    });
    return button;
}

bool IsToolWindow(Hwnd hwnd) {
    // Works for other processes' windows too; no answer reads as false, as in the similar queries
    // below.
    return detail::RunWindowOp(ToolWindow, hwnd).value_or(0) != 0;
}

Hwnd GetLastActivePopup(Hwnd hwnd) {
    return Hwnd(detail::RunWindowOp(LastPopup, hwnd).value_or(0));
}

bool IsIconic(Hwnd hwnd) {
    return detail::RunWindowOp(Iconic, hwnd).value_or(0) != 0;
}

bool IsWindowVisible(Hwnd hwnd) {
    return detail::RunWindowOp(Visible, hwnd).value_or(0) != 0;
}

bool ShowWindow(Hwnd hwnd, int cmd) {
    return detail::RunWindowOp(Show, hwnd, WParam(cmd)).value_or(0) != 0;
}

bool SetForegroundWindow(Hwnd hwnd) {
    return detail::RunWindowOp(Foreground, hwnd).value_or(0) != 0;
}

Hwnd GetForegroundWindow() {
    if (!detail::AppMade()) return 0;
    Hwnd h = 0;
    RunOnUiThreadAndWait([&] {
        // Knows only this process's windows: the result is 0 while another program is in front.
        if (QWidget* w = QApplication::activeWindow()) h = detail::HandleOf(w);
    });
    return h;
}

Hwnd GetDlgItem(Hwnd parent, int id) {
    // The parent may itself be a child window, since this operation does not insist on a top-level
    // one.
    return Hwnd(detail::RunWindowOp(ChildById, parent, WParam(id)).value_or(0));
}

bool GetWindowRect(Hwnd hwnd, Rect& rect) {
    // Checked first because the operations answer 0 for a window not found, which would decode as
    // an empty rectangle at the origin. `rect` is written only on success.
    if (!IsWindow(hwnd)) return false;
    auto at = detail::RunWindowOp(RectTopLeft, hwnd), size = detail::RunWindowOp(RectSize, hwnd);
    if (!at || !size) return false;
    const auto a = std::uint64_t(*at), b = std::uint64_t(*size);
    // The cast through int32_t restores the sign: 0xFFFFFFFB comes back as -5. Size is added to
    // the corner because the second answer holds width and height, not the far edges.
    const int x = int(std::int32_t(a & 0xFFFFFFFFu)), y = int(std::int32_t(a >> 32));
    rect = Rect{x, y, x + int(std::int32_t(b & 0xFFFFFFFFu)), y + int(std::int32_t(b >> 32))};
    return true;
}

Rect GetWorkArea() {
    detail::EnsureApp();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return Rect{0, 0, 0, 0};
    // The available geometry leaves out space that panels reserve, and covers the primary screen
    // only.
    return detail::FromQRect(screen->availableGeometry());
}

namespace {

// Moves the top-level window with the mouse from the press that started the
// drag until the left button is up again.
class CaptionDrag : public QObject {
public:
    CaptionDrag(QWidget* window, QPoint anchor) : window_(window), anchor_(anchor), start_(window->pos()) {
        // Filtering on the application sees the mouse events whichever widget they are sent to.
        qApp->installEventFilter(this);
    }
    static CaptionDrag* active;

    void Finish() {
        qApp->removeEventFilter(this);
        if (active == this) active = nullptr;
        // Finish runs inside eventFilter, so the object must outlive the call; the event loop
        // deletes it later.
        deleteLater();
    }

protected:
    bool eventFilter(QObject* /*target*/, QEvent* e) override {
        if (e->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(e);
            // Ends the drag if the release was never seen, or if the window was destroyed
            // meanwhile.
            if (!(me->buttons() & Qt::LeftButton) || !window_) {
                Finish();
                return false;
            }
            // Computed from the fixed starting points, so errors do not add up. Window at
            // (100,100), press at (150,110), mouse now at (170,115): it moves to (120,105).
            window_->move(start_ + me->globalPosition().toPoint() - anchor_);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            Finish();
        }
        // The release is passed on, so the widget that got the press also sees its end; moves
        // during the drag are swallowed.
        return false;
    }

private:
    // Becomes null when the widget is destroyed, which eventFilter tests before moving it.
    QPointer<QWidget> window_;
    QPoint anchor_;
    QPoint start_;
};
CaptionDrag* CaptionDrag::active = nullptr;

}  // namespace

bool IsCaptionDragActive() {
    return CaptionDrag::active != nullptr;
}

namespace detail {

void BeginCaptionDrag(Window::Impl* impl) {
    if (!impl || !impl->widget) return;
    QWidget* top = impl->widget->window();
    // The drag moves the enclosing window, so it may start from a control inside it. A child-style
    // window that is its own top level is left alone.
    if (!top || (impl->style & WS_CHILD && top == impl->widget)) return;
    // Ends an earlier drag first, so that two filters never move windows at the same time.
    if (CaptionDrag::active) CaptionDrag::active->Finish();
    // The press that asked for the drag is the last mouse message.
    Point at = GetMessagePos();
    CaptionDrag::active = new CaptionDrag(top, QPoint(at.x, at.y));
}

}  // namespace detail

}  // namespace platform::ui
