/*
 * Installs an event filter on a window's widget that sends each wheel turn to that window as
 * WM_MOUSEWHEEL and consumes the event, so the widget's own wheel handling does not run.
 */
#include "platform/ui/wheel.h"

#include <QObject>
#include <QWheelEvent>

#include "internal.h"
#include "platform/ui/messages.h"

namespace platform::ui {

namespace {

// Turns the toolkit's wheel events of one widget into window messages.
class WheelFilter : public QObject {
public:
    WheelFilter(QObject* parent, Hwnd hwnd) : QObject(parent), hwnd_(hwnd) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
        auto* e = static_cast<QWheelEvent*>(event);
        const int delta = e->angleDelta().y();
        unsigned keys = 0;
        if (e->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
        if (e->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
        if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
        if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
        const QPoint at = e->globalPosition().toPoint();
        // The delta passes through int16 so its sign survives in the high half of wParam: a turn
        // of -120 travels as 0xFF88.
        SendMessage(hwnd_, WM_MOUSEWHEEL, MakeWParam(keys, unsigned(std::uint16_t(std::int16_t(delta)))),
                    MakeLParam(at.x(), at.y()));
        return true;
    }

private:
    Hwnd hwnd_;
};

}  // namespace

void EnableMouseWheel(Window* wnd) {
    if (!wnd || !wnd->impl() || !wnd->impl()->widget) return;
    QWidget* w = wnd->impl()->widget;
    // The widget is the filter's parent, so the toolkit deletes the filter with it.
    w->installEventFilter(new WheelFilter(w, wnd->GetSafeHwnd()));
}

}  // namespace platform::ui
