#pragma once

// The toolkit widget behind each window: it turns toolkit events into the
// system's messages, hands them to the window object and, when the handler
// asks for Default(), to the toolkit's own handling.

#include <QCloseEvent>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimerEvent>

#include "internal.h"

namespace platform::ui {

// Access to Window's protected parts for the host widgets.
struct WindowAccess {
    static LResult Dispatch(Window::Impl* impl, const Message& msg, std::function<LResult()> def);
    // The windows a control is made with (an editable combo's edit), before its WM_CREATE.
    static void MakeParts(Window* w);
};

namespace detail {

unsigned KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
unsigned VirtualKey(int qtKey);
void PaintOverlay(Window::Impl* impl, QWidget* w);
void OnHoverTimer(Window::Impl* impl);
void DeliverTimer(Window::Impl* impl, int qtTimerId);
void RunPaint(Window::Impl* impl, QPaintEvent* e, const std::function<void()>& base);
void DispatchKeyPress(Window::Impl* impl, QKeyEvent* e, const std::function<void()>& base);
void DispatchMouse(Window::Impl* impl, std::uint32_t id, QMouseEvent* e, const std::function<void()>& base);
void DispatchEnter(Window::Impl* impl, const std::function<void()>& base);
void DispatchLeave(Window::Impl* impl, const std::function<void()>& base);
// A modal start or end (WindowBlocked, WindowUnblocked) at a window's widget:
// on to the toolkit's own widgets inside it, the layer's passed through.
void ForwardModalChange(QWidget* w, QEvent* e);
// The host widgets alive (UI thread), for ForwardModalChange.
void NoteHost(const QWidget* w, bool alive);
// A child came to or left the host widget `w`, or `w` was moved or made a
// window or a plain child: the kept walks that pass it find their widgets
// again.
void NoteTreeChange(const QWidget* w, QEvent* e);
// The system menu (window_frame.cpp): Alt+Space (true: taken), a right click
// on a captionless top-level window, and the default of WM_SYSCOMMAND.
bool OpenSystemMenuForKey(Window::Impl* impl, QKeyEvent* e);
void OpenSystemMenuForClick(Window::Impl* impl, QPoint global);
LResult DefaultSysCommand(Window* w, unsigned command);

// The link every host widget has, whatever its toolkit class.
class HostBase {
public:
    explicit HostBase(Window::Impl* impl) : impl_(impl) {}
    virtual ~HostBase() {
        if (impl_) {
            UnregisterWindow(impl_->hwnd);
            impl_->hwnd = 0;
        }
    }
    // The window is gone; the toolkit object may outlive it for a while.
    virtual void Detach() { impl_ = nullptr; }
    Window::Impl* impl() const { return impl_; }

    // Set while the toolkit closes the window itself (a dialog's done()).
    bool closingSelf = false;

protected:
    Window::Impl* impl_;
};

template <class Base>
class Host : public Base, public HostBase {
public:
    template <class... A>
    explicit Host(Window::Impl* impl, A&&... a) : Base(std::forward<A>(a)...), HostBase(impl) {
        this->setMouseTracking(true);
        NoteHost(this, true);
    }
    ~Host() override { NoteHost(this, false); }

    // Lets a base's handler run from outside (a Default() of the window).
    void BasePaint(QPaintEvent* e) { Base::paintEvent(e); }

private:
    bool revertingMove_ = false;

protected:
    LResult send(std::uint32_t id, WParam w, LParam l, std::function<LResult()> def) {
        if (!impl_) {
            def();
            return 0;
        }
        Message m{impl_->hwnd, id, w, l, {}, {}};
        return WindowAccess::Dispatch(impl_, m, std::move(def));
    }

    bool event(QEvent* e) override {
        // The toolkit sends a modal start and end to every widget of each
        // window it blocks, through its whole event path; the layer's widgets
        // do nothing with it, so only the toolkit's own widgets get it.
        if (e->type() == QEvent::WindowBlocked || e->type() == QEvent::WindowUnblocked) {
            ForwardModalChange(this, e);
            return true;
        }
        // A shown widget made a window or a plain child under the same
        // parent hears only of its new native window (WinIdChange).
        if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved ||
            e->type() == QEvent::ParentChange || e->type() == QEvent::WinIdChange)
            NoteTreeChange(this, e);
        return Base::event(e);
    }
    void paintEvent(QPaintEvent* e) override {
        if (!impl_) return Base::paintEvent(e);
        RunPaint(impl_, e, [this, e] { Base::paintEvent(e); });
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!impl_) return Base::mousePressEvent(e);
        std::uint32_t id = e->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        DispatchMouse(impl_, id, e, [this, e] { Base::mousePressEvent(e); });
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!impl_) return Base::mouseReleaseEvent(e);
        std::uint32_t id = e->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP;
        DispatchMouse(impl_, id, e, [this, e] { Base::mouseReleaseEvent(e); });
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!impl_) return Base::mouseDoubleClickEvent(e);
        std::uint32_t id = e->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDBLCLK;
        DispatchMouse(impl_, id, e, [this, e] { Base::mouseDoubleClickEvent(e); });
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!impl_) return Base::mouseMoveEvent(e);
        DispatchMouse(impl_, WM_MOUSEMOVE, e, [this, e] { Base::mouseMoveEvent(e); });
    }
    void enterEvent(QEnterEvent* e) override {
        if (!impl_) return Base::enterEvent(e);
        DispatchEnter(impl_, [this, e] { Base::enterEvent(e); });
    }
    void leaveEvent(QEvent* e) override {
        if (!impl_) return Base::leaveEvent(e);
        DispatchLeave(impl_, [this, e] { Base::leaveEvent(e); });
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!impl_) return Base::keyPressEvent(e);
        DispatchKeyPress(impl_, e, [this, e] { Base::keyPressEvent(e); });
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (!impl_) return Base::keyReleaseEvent(e);
        send(WM_KEYUP, VirtualKey(e->key()), 1, [this, e] {
            Base::keyReleaseEvent(e);
            return LResult(0);
        });
    }
    void focusInEvent(QFocusEvent* e) override {
        if (!impl_) return Base::focusInEvent(e);
        send(WM_SETFOCUS, 0, 0, [this, e] {
            Base::focusInEvent(e);
            return LResult(0);
        });
    }
    void focusOutEvent(QFocusEvent* e) override {
        if (!impl_) return Base::focusOutEvent(e);
        send(WM_KILLFOCUS, 0, 0, [this, e] {
            Base::focusOutEvent(e);
            return LResult(0);
        });
    }
    void resizeEvent(QResizeEvent* e) override {
        if (!impl_) return Base::resizeEvent(e);
        if (!impl_->overlay.isNull() && impl_->overlay.size() != e->size()) impl_->overlay = QImage();
        const unsigned kind = !this->isWindow()      ? SIZE_RESTORED
                              : this->isMinimized() ? SIZE_MINIMIZED
                              : this->isMaximized() ? SIZE_MAXIMIZED
                                                    : SIZE_RESTORED;
        send(WM_SIZE, kind, MakeLParam(e->size().width(), e->size().height()), [this, e] {
            Base::resizeEvent(e);
            return LResult(0);
        });
    }
    void moveEvent(QMoveEvent* e) override {
        if (!impl_ || !this->isWindow() || revertingMove_ || e->pos() == e->oldPos()) return Base::moveEvent(e);
        WindowPos pos{impl_->hwnd, e->pos().x(), e->pos().y(), this->width(), this->height(), SWP_NOSIZE};
        send(WM_WINDOWPOSCHANGING, 0, LParam(reinterpret_cast<std::intptr_t>(&pos)), [] { return LResult(0); });
        if (impl_ && (pos.flags & SWP_NOMOVE)) {
            // The move has already happened in the toolkit: put the window back.
            revertingMove_ = true;
            this->setGeometry(this->geometry().translated(e->oldPos() - e->pos()));
            revertingMove_ = false;
            return;
        }
        Base::moveEvent(e);
    }
    void showEvent(QShowEvent* e) override {
        if (!impl_) return Base::showEvent(e);
        if (this->isWindow() && !e->spontaneous()) {
            // Showing is a position change too, one that keeps the place.
            WindowPos pos{impl_->hwnd, this->x(), this->y(), this->width(), this->height(), SWP_NOSIZE | SWP_NOMOVE};
            send(WM_WINDOWPOSCHANGING, 0, LParam(reinterpret_cast<std::intptr_t>(&pos)), [] { return LResult(0); });
            if (!impl_) return;
        }
        send(WM_SHOWWINDOW, 1, 0, [this, e] {
            Base::showEvent(e);
            return LResult(0);
        });
    }
    void hideEvent(QHideEvent* e) override {
        if (!impl_ || HidingQuietly(this)) return Base::hideEvent(e);
        send(WM_SHOWWINDOW, 0, 0, [this, e] {
            Base::hideEvent(e);
            return LResult(0);
        });
    }
    void closeEvent(QCloseEvent* e) override {
        if (closingSelf) return e->accept();
        // The window decides through WM_CLOSE; the toolkit never closes it itself.
        e->ignore();
        if (!impl_) return;
        send(WM_CLOSE, 0, 0, [this] {
            if (impl_ && impl_->owner) impl_->owner->DestroyWindow();
            return LResult(0);
        });
    }
    void timerEvent(QTimerEvent* e) override {
        if (!impl_) return Base::timerEvent(e);
        if (e->timerId() == impl_->hoverTimer) return OnHoverTimer(impl_);
        for (auto& [id, qtId] : impl_->timers)
            if (qtId == e->timerId()) return DeliverTimer(impl_, qtId);
        Base::timerEvent(e);
    }
    void changeEvent(QEvent* e) override {
        // A top-level window gaining or losing the input (WM_ACTIVATE: wParam 1 or 0).
        if (impl_ && e->type() == QEvent::ActivationChange && this->isWindow()) {
            send(WM_ACTIVATE, this->isActiveWindow() ? 1 : 0, 0, [this, e] {
                Base::changeEvent(e);
                return LResult(0);
            });
            return;
        }
        // Maximised, minimised or restored: WM_SIZE with the new kind, also when
        // the size itself stays (the toolkit then sends no resize).
        if (impl_ && e->type() == QEvent::WindowStateChange && this->isWindow()) {
            Base::changeEvent(e);
            const unsigned kind = this->isMinimized() ? SIZE_MINIMIZED : this->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
            send(WM_SIZE, kind, MakeLParam(this->width(), this->height()), [] { return LResult(0); });
            return;
        }
        if (impl_ && e->type() == QEvent::EnabledChange) {
            bool en = this->isEnabled();
            send(WM_ENABLE, en ? 1 : 0, 0, [this, e] {
                Base::changeEvent(e);
                return LResult(0);
            });
            return;
        }
        Base::changeEvent(e);
    }
};

}  // namespace detail
}  // namespace platform::ui
