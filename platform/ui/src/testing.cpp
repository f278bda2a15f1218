/*
 * Drives windows from tests by building toolkit events and sending them straight to the widget
 * behind a handle. Delivery is synchronous, so a handler's effects are there when the call
 * returns. Handles that resolve to no widget are ignored by the input functions. The rendering
 * functions return pictures, or write them to a file, without reading the display.
 */
#include "platform/ui/testing.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QToolTip>
#include <QLineEdit>

#include "host.h"
#include "platform/ui/messages.h"

namespace platform::ui::testing {

namespace {

QWidget* widgetOf(Hwnd hwnd) {
    Window* w = FromHandle(hwnd);
    return w ? w->impl()->widget.data() : nullptr;
}

// `button` is the one that caused the event and `held` the set still down after it: a press names
// the left button in both, a release only in `button`, a move only in `held` if at all.
void mouse(Hwnd hwnd, QEvent::Type type, Point pt, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* w = widgetOf(hwnd);
    if (!w) return;
    QPointF local(pt.x, pt.y);
    QPointF global = w->mapToGlobal(local);
    QMouseEvent e(type, local, local, global, button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void enter(Hwnd hwnd, Point pt) {
    Window* win = FromHandle(hwnd);
    QWidget* w = widgetOf(hwnd);
    // One enter event is enough until the pointer leaves; mouseInside tells whether the window
    // already counts it as inside.
    if (!w || win->impl()->mouseInside) return;
    QPointF local(pt.x, pt.y);
    QEnterEvent e(local, local, w->mapToGlobal(local));
    QApplication::sendEvent(w, &e);
}

int qtKeyOf(unsigned vk) {
    // Letters, digits and function keys are consecutive in both numberings, so an offset is
    // enough: 0x74 is 4 past 0x70 and gives Key_F5.
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + int(vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + int(vk - '0');
    if (vk >= 0x70 && vk <= 0x7B) return Qt::Key_F1 + int(vk - 0x70);
    switch (vk) {
        case 0x08:
            return Qt::Key_Backspace;
        case 0x09:
            return Qt::Key_Tab;
        case 0x0D:
            return Qt::Key_Return;
        case 0x1B:
            return Qt::Key_Escape;
        case 0x20:
            return Qt::Key_Space;
        case 0x25:
            return Qt::Key_Left;
        case 0x26:
            return Qt::Key_Up;
        case 0x27:
            return Qt::Key_Right;
        case 0x28:
            return Qt::Key_Down;
        case 0x2E:
            return Qt::Key_Delete;
        default:
            return Qt::Key_unknown;
    }
}

void key(QWidget* w, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QApplication::sendEvent(w, &release);
}

}  // namespace

void MouseMove(Hwnd hwnd, Point pt) {
    enter(hwnd, pt);
    mouse(hwnd, QEvent::MouseMove, pt, Qt::NoButton, Qt::NoButton);
}

void MouseDrag(Hwnd hwnd, Point pt) {
    // Unlike MouseMove this sends no enter event: a drag follows a press, and MouseDown has sent
    // it.
    mouse(hwnd, QEvent::MouseMove, pt, Qt::NoButton, Qt::LeftButton);
}

void MouseLeave(Hwnd hwnd) {
    QWidget* w = widgetOf(hwnd);
    if (!w) return;
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

void MouseDown(Hwnd hwnd, Point pt) {
    enter(hwnd, pt);
    mouse(hwnd, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
}

void MouseUp(Hwnd hwnd, Point pt) {
    mouse(hwnd, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton);
}

void Click(Hwnd hwnd, Point pt) {
    MouseDown(hwnd, pt);
    MouseUp(hwnd, pt);
}

void DoubleClick(Hwnd hwnd, Point pt) {
    Click(hwnd, pt);
    // The toolkit's order for a double click is press, release, double-click, release; the second
    // press is replaced, not added to. Each step looks the handle up again, so a window closed by
    // the first click ends the sequence quietly.
    mouse(hwnd, QEvent::MouseButtonDblClick, pt, Qt::LeftButton, Qt::LeftButton);
    MouseUp(hwnd, pt);
}

void TypeText(Hwnd hwnd, const std::string& text) {
    QWidget* w = widgetOf(hwnd);
    if (!w) return;
    QString s = detail::FromGbk(text);
    for (QChar c : s) {
        // Qt's codes for ASCII letters and digits equal the upper-case character: 'a' becomes 65,
        // Key_A. Other characters have no key code here and arrive through the event's text alone.
        int k = c.unicode() < 128 && c.isLetterOrNumber() ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        if (c == QLatin1Char('\b')) k = Qt::Key_Backspace;
        key(w, k, Qt::NoModifier, QString(c));
        // A key handler may have destroyed the window, which would leave `w` dangling for the next
        // character.
        if (!widgetOf(hwnd)) return;
    }
}

void TypeIntoDroppedList(Hwnd combo, const std::string& text) {
    auto* c = qobject_cast<QComboBox*>(widgetOf(combo));
    // Keys go to the popup's view and not to the combo box, so there is nothing to type into
    // unless the list is open.
    if (!c || !c->view() || !c->view()->isVisible()) return;
    for (QChar ch : detail::FromGbk(text)) {
        int k = ch.unicode() < 128 && ch.isLetterOrNumber() ? int(ch.toUpper().unicode()) : int(Qt::Key_unknown);
        if (ch == QLatin1Char('\b')) k = Qt::Key_Backspace;
        if (ch == QLatin1Char('\r')) k = Qt::Key_Return;
        key(c->view(), k, Qt::NoModifier, QString(ch));
    }
}

Rect DroppedListRect(Hwnd combo) {
    auto* c = qobject_cast<QComboBox*>(widgetOf(combo));
    if (!c || !c->view() || !c->view()->isVisible()) return {};
    const QWidget* popup = c->view()->window();
    // The popup is a window of its own; its corner is mapped to screen coordinates, so the result
    // is not relative to the combo box.
    const QPoint at = popup->mapToGlobal(QPoint(0, 0));
    return Rect{at.x(), at.y(), at.x() + popup->width(), at.y() + popup->height()};
}

Image RenderToolTip(Hwnd hwnd) {
    QWidget* w = widgetOf(hwnd);
    Image picture;
    if (!w || w->toolTip().isEmpty()) return picture;
    // Drawn as the toolkit's tip label draws it: its palette, font and text.
    QLabel tip;
    tip.setPalette(QToolTip::palette());
    tip.setFont(QToolTip::font());
    tip.setAutoFillBackground(true);
    tip.setMargin(2);
    tip.setText(w->toolTip());
    tip.resize(tip.sizeHint());
    detail::ImageOf(picture) = tip.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    return picture;
}

void PressKey(Hwnd hwnd, unsigned vk, bool ctrl) {
    QWidget* w = widgetOf(hwnd);
    if (!w) return;
    int k = qtKeyOf(vk);
    QString text;
    // With Ctrl a letter carries its control character, so Ctrl+C has the text 0x03; without it
    // the lower-case letter. Keys not listed, such as the arrows, keep an empty text.
    if (ctrl && vk >= 'A' && vk <= 'Z')
        text = QChar(char16_t(vk - 'A' + 1));
    else if (vk == 0x0D)
        text = QStringLiteral("\r");
    else if (vk == 0x1B)
        text = QStringLiteral("\x1b");
    else if (vk == 0x08)
        text = QStringLiteral("\b");
    else if (vk == 0x09)
        text = QStringLiteral("\t");
    else if (vk == 0x20 || (vk >= '0' && vk <= '9'))
        text = QChar(char16_t(vk));
    else if (vk >= 'A' && vk <= 'Z')
        text = QChar(char16_t(vk - 'A' + 'a'));
    key(w, k, ctrl ? Qt::ControlModifier : Qt::NoModifier, text);
}

void Paste(Hwnd hwnd, const std::string& text) {
    QWidget* w = widgetOf(hwnd);
    if (!w) return;
    // This replaces the application's clipboard content even when the widget is not a line edit
    // and nothing gets pasted.
    QApplication::clipboard()->setText(detail::FromGbk(text));
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->paste();
}

void SetFocusTo(Hwnd hwnd) {
    QWidget* w = widgetOf(hwnd);
    if (!w) return;
    w->window()->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
    // A widget in a window that is not active does not get the focus at once, as when no window
    // manager activates it. The event is then sent by hand so that focus handlers still run.
    if (!w->hasFocus()) {
        QFocusEvent e(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(w, &e);
    }
}

Image Render(Hwnd hwnd) {
    Window* w = FromHandle(hwnd);
    return w ? w->PrintClient() : Image();
}

bool RenderToPng(Hwnd hwnd, const std::filesystem::path& file) {
    // Only the owning process can paint its widgets, so for a foreign window the request goes
    // there and that process writes the file.
    if (ProcessOfWindow(hwnd) != std::uint32_t(QCoreApplication::applicationPid()))
        return detail::RenderWindowToPng(hwnd, file.string());
    return Render(hwnd).SavePng(file);
}

std::optional<LResult> SendAsAnotherProcess(Hwnd hwnd, std::uint32_t id, WParam wParam, LParam lParam) {
    Message m;
    m.hwnd = hwnd;
    m.id = id;
    m.wParam = wParam;
    m.lParam = lParam;
    // Goes through the remote channel without checking whose window it is, so that a window of
    // this very process can be reached the way another process would reach it. An empty result
    // means that no answer came.
    return detail::SendRemote(detail::RemoteKind::Send, m, 5000);
}

}  // namespace platform::ui::testing
