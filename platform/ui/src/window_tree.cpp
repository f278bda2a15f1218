#include "platform/ui/window_tree.h"

#include "internal.h"

namespace platform::ui {

void SetParent(Window* child, Window* parent) {
    if (!child || !child->impl() || !child->impl()->widget) return;
    QWidget* w = child->impl()->widget;
    const bool shown = !w->isHidden();
    const QPoint at = w->pos();
    QWidget* p = parent && parent->impl() ? parent->impl()->widget.data() : nullptr;
    w->setParent(p);  // hides the widget, as the toolkit does
    w->move(at);
    if (shown) w->show();
}

namespace {
// Depth first, as the system walks: a child, then what lies inside it.
bool VisitInside(const QWidget* w, const std::function<bool(Hwnd)>& visit) {
    for (QObject* child : w->children()) {
        auto* cw = qobject_cast<QWidget*>(child);
        if (!cw) continue;
        // A toolkit part without a window of its own (a combo's list) is looked through.
        const Hwnd h = detail::OwnHandle(cw);
        if (h && !visit(h)) return false;
        if (!VisitInside(cw, visit)) return false;
    }
    return true;
}
}  // namespace

bool EnumChildWindows(Hwnd parent, const std::function<bool(Hwnd)>& visit) {
    Window* p = FromHandle(parent);
    if (!p || !p->impl() || !p->impl()->widget || !visit) return false;
    return VisitInside(p->impl()->widget, visit);
}

std::string GetWindowText(Hwnd hwnd) {
    Window* w = FromHandle(hwnd);
    return w ? w->GetWindowText() : std::string();
}

int GetDlgCtrlID(Hwnd hwnd) {
    Window* w = FromHandle(hwnd);
    return w ? w->GetDlgCtrlID() : 0;
}

bool HasVisibleStyle(const Window* wnd) {
    return wnd && wnd->impl() && wnd->impl()->widget && !wnd->impl()->widget->isHidden();
}

}  // namespace platform::ui
