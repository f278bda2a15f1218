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

bool HasVisibleStyle(const Window* wnd) {
    return wnd && wnd->impl() && wnd->impl()->widget && !wnd->impl()->widget->isHidden();
}

}  // namespace platform::ui
