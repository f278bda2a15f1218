/*
 * Reads and restores the place and show state of top-level windows, and switches a window to a
 * frameless cover of the primary screen and back. Covering stores the earlier window flags in a
 * property on the widget, and the presence of that property is the covering state itself.
 * SetWindowPlacement ends it by removing the property and putting the flags back.
 */
#include "platform/ui/window_place.h"

#include <QGuiApplication>
#include <QScreen>

#include "internal.h"

namespace platform::ui {

namespace {

// A child widget gives null too, so the callers leave it untouched.
QWidget* TopOf(const Window& w) {
    QWidget* q = w.impl()->widget;
    return q && q->isWindow() ? q : nullptr;
}

const char* const kCoverFlags = "platform_ui_cover_flags";

}  // namespace

bool GetWindowPlacement(const Window& w, WindowPlacement& placement) {
    QWidget* q = TopOf(w);
    if (!q) return false;
    placement = WindowPlacement{};
    placement.showCmd = q->isMinimized() ? SW_SHOWMINIMIZED : q->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // A minimized or maximized window reports its restored rectangle, not the one it has now.
    if (q->isMinimized() || q->isMaximized()) {
        const QRect g = q->normalGeometry();
        placement.rcNormalPosition = detail::FromQRect(g);
    } else {
        placement.rcNormalPosition = w.GetWindowRect();
    }
    return true;
}

bool SetWindowPlacement(Window& w, const WindowPlacement& placement) {
    QWidget* q = TopOf(w);
    if (!q) return false;
    const QVariant saved = q->property(kCoverFlags);
    if (saved.isValid()) {
        // An invalid QVariant removes the property, so the window no longer counts as covering.
        q->setProperty(kCoverFlags, QVariant());
        const bool shown = q->isVisible();
        // The frame comes back; the top-most state stays as it is now.
        Qt::WindowFlags flags(saved.toInt());
        flags.setFlag(Qt::WindowStaysOnTopHint, q->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        q->setWindowFlags(flags);  // hides the window, as the toolkit does
        if (shown && placement.showCmd == SW_HIDE) q->hide();
    }
    const Rect& r = placement.rcNormalPosition;
    // An inverted rectangle is given size 0: left 100 and right 80 make a width of 0, not -20.
    q->setGeometry(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
    switch (placement.showCmd) {
        case SW_HIDE:
            q->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            q->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            q->showMaximized();
            break;
        default:
            q->showNormal();
            break;
    }
    return true;
}

void CoverPrimaryScreen(Window& w) {
    QWidget* q = TopOf(w);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!q || !screen) return;
    // A second call must not save again: it would store the frameless flags, and the frame could
    // not be brought back.
    if (!q->property(kCoverFlags).isValid()) {
        q->setProperty(kCoverFlags, int(q->windowFlags()));
        q->setWindowFlags(q->windowFlags() | Qt::FramelessWindowHint);
    }
    q->setGeometry(screen->geometry());
    q->showNormal();
}

bool IsCoveringPrimaryScreen(const Window& w) {
    QWidget* q = TopOf(w);
    return q && q->property(kCoverFlags).isValid();
}

void SetTopMostNoActivate(Window& w, bool topMost) {
    QWidget* q = TopOf(w);
    // Leaving early when nothing changes spares the window being hidden and shown again.
    if (!q || bool(q->windowFlags() & Qt::WindowStaysOnTopHint) == topMost) return;
    const bool shown = q->isVisible();
    // The attribute has to be set when show() runs, or the window would take the activation; its
    // earlier value is put back afterwards.
    const bool quiet = q->testAttribute(Qt::WA_ShowWithoutActivating);
    q->setAttribute(Qt::WA_ShowWithoutActivating, true);
    q->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);  // hides the window, as the toolkit does
    if (shown) q->show();
    q->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}

}  // namespace platform::ui
