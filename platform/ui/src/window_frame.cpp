/*
 * Keeps what the toolkit has no place for on a window's frame, the icon numbers and the extra
 * system-menu entries, in one map keyed by handle. A key press or right click is first resolved to
 * the window that has appended entries. TrackSystemMenu then shows the standard and appended
 * entries together and sends the choice to that window as WM_SYSCOMMAND. DefaultSysCommand carries
 * out the three standard commands. The testing functions enter the same path from the outside by
 * sending toolkit events to the widget.
 */
#include "platform/ui/window_frame.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <map>

#include "host.h"
#include "platform/ui/resources.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {

// A record appears with the first icon set or entry appended; until then a window reads as icon 0
// with no extra entries.
struct Frame {
    int bigIcon = 0, smallIcon = 0;
    std::vector<MenuItem> appended;
};
std::map<Hwnd, Frame>& Frames() {
    static std::map<Hwnd, Frame> frames;  // UI thread
    return frames;
}

// Does not climb to a parent: the result is the handle's own widget, or null when the handle or
// its widget is gone.
QWidget* TopWidget(Hwnd hwnd) {
    Window* w = FromHandle(hwnd);
    return w && w->impl()->widget ? w->impl()->widget.data() : nullptr;
}

}  // namespace

bool SetWindowIcons(Hwnd hwnd, int bigIcon, int smallIcon) {
    QWidget* w = TopWidget(hwnd);
    if (!w) return false;
    // One picture stands for both sizes: the toolkit scales it.
    const void* caller = __builtin_return_address(0);
    // `caller` is the return address of SetWindowIcons, so it points into the code that asked;
    // taken inside a helper it would point here instead.
    auto path = detail::FindResource(ResourceKind::Icon, bigIcon, caller);
    if (!path) path = detail::FindResource(ResourceKind::Icon, smallIcon, caller);
    if (!path) {
        ReportMissingPicture("icon " + std::to_string(bigIcon));
        return false;
    }
    w->setWindowIcon(QIcon(QString::fromStdString(path->string())));
    // Both numbers are kept as given, whichever picture was found: with 5 and 6 where only 6
    // exists, the window shows 6 and WindowIcon(hwnd, true) still answers 5.
    Frames()[hwnd].bigIcon = bigIcon;
    Frames()[hwnd].smallIcon = smallIcon;
    return true;
}

int WindowIcon(Hwnd hwnd, bool big) {
    // Looked up with find, because operator[] would create a record for every window merely asked
    // about.
    auto it = Frames().find(hwnd);
    if (it == Frames().end()) return 0;
    return big ? it->second.bigIcon : it->second.smallIcon;
}

void AppendSystemMenu(Hwnd hwnd, const MenuItem& item) {
    if (FromHandle(hwnd)) Frames()[hwnd].appended.push_back(item);
}

std::vector<MenuItem> SystemMenu(Hwnd hwnd) {
    std::vector<MenuItem> items = {{SC_RESTORE, "还原(&R)"}, {SC_MINIMIZE, "最小化(&N)"}, {}, {SC_CLOSE, "关闭(&C)"}};
    auto it = Frames().find(hwnd);
    // Appended entries come after Close, in the order they were added.
    if (it != Frames().end()) items.insert(items.end(), it->second.appended.begin(), it->second.appended.end());
    return items;
}

// Returns the chosen id, or 0 when the handle is unknown or nothing was chosen.
unsigned TrackSystemMenu(Hwnd hwnd, Point screen) {
    if (!FromHandle(hwnd)) return 0;
    const unsigned chosen = TrackPopupMenuEx(SystemMenu(hwnd), TPM_LEFTALIGN, screen, 0);
    if (chosen) ::platform::ui::SendMessage(hwnd, WM_SYSCOMMAND, chosen, MakeLParam(screen.x, screen.y));
    return chosen;
}

namespace detail {

LResult DefaultSysCommand(Window* w, unsigned command) {
    // The low four bits are masked off before comparing, so 0xF063 is treated as 0xF060.
    switch (command & 0xFFF0) {
        case SC_CLOSE:
            // Sent as a message, so the window's own WM_CLOSE handling decides whether it really
            // closes.
            return w->SendMessage(WM_CLOSE);
        case SC_MINIMIZE:
            ::platform::ui::ShowWindow(w->GetSafeHwnd(), SW_MINIMIZE);
            return 0;
        case SC_RESTORE:
            ::platform::ui::ShowWindow(w->GetSafeHwnd(), SW_RESTORE);
            return 0;
        default:
            return 0;
    }
}

namespace {
// The top-level window a window of this process sits in, when it has appended entries.
Hwnd MenuOwner(Window::Impl* impl) {
    if (!impl || !impl->widget) return 0;
    // window() climbs from a control to its top-level widget, which is then matched against the
    // widgets of the recorded handles.
    QWidget* top = impl->widget->window();
    for (const auto& [hwnd, frame] : Frames())
        if (!frame.appended.empty() && TopWidget(hwnd) == top) return hwnd;
    return 0;
}
}  // namespace

// True means the key is used up, even when the menu closes without a choice; false leaves it to
// the caller.
bool OpenSystemMenuForKey(Window::Impl* impl, QKeyEvent* e) {
    if (e->key() != Qt::Key_Space || !(e->modifiers() & Qt::AltModifier)) return false;
    const Hwnd owner = MenuOwner(impl);
    if (!owner) return false;
    const QPoint at = TopWidget(owner)->mapToGlobal(QPoint(0, 0));
    TrackSystemMenu(owner, Point{at.x(), at.y()});
    return true;
}

void OpenSystemMenuForClick(Window::Impl* impl, QPoint global) {
    // WS_CAPTION is made of two bits, hence the comparison with the whole mask: a window with
    // WS_BORDER alone still counts as having no caption.
    if (!impl || !impl->widget || !impl->widget->isWindow() || (impl->style & WS_CAPTION) == WS_CAPTION) return;
    const Hwnd owner = MenuOwner(impl);
    if (owner == impl->hwnd) TrackSystemMenu(owner, Point{global.x(), global.y()});
}

}  // namespace detail

namespace testing {

void RightClick(Hwnd hwnd, Point pt) {
    QWidget* w = TopWidget(hwnd);
    if (!w) return;
    const QPointF local(pt.x, pt.y);
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent down(QEvent::MouseButtonPress, local, local, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    // Handling the press may have destroyed the window, so the handle is looked up again before
    // the release is sent.
    if (!TopWidget(hwnd)) return;
    QMouseEvent up(QEvent::MouseButtonRelease, local, local, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

void PressAltKey(Hwnd hwnd, unsigned vk) {
    QWidget* w = TopWidget(hwnd);
    // Only the space key (0x20) is supported; other keys send nothing.
    if (!w || vk != 0x20) return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier, QStringLiteral(" "));
    QApplication::sendEvent(w, &press);
    if (!TopWidget(hwnd)) return;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::AltModifier, QStringLiteral(" "));
    QApplication::sendEvent(w, &release);
}

}  // namespace testing

}  // namespace platform::ui
