#include "plughost/child_windows.h"

#include "platform/ui/window.h"
#include "platform/ui/window_tree.h"

namespace ui = platform::ui;

namespace {
ui::Hwnd Find(ui::Hwnd top, int id, int siblingId) {
    ui::Hwnd hidden = 0, shown = 0;
    ui::EnumChildWindows(top, [&](ui::Hwnd h) {
        if (ui::GetDlgCtrlID(h) != id) return true;
        const ui::Window* w = ui::FromHandle(h);
        if (siblingId && (!w || !w->GetParent() || !w->GetParent()->GetDlgItem(siblingId))) return true;
        if (!w || !w->IsWindowVisible()) {
            if (!hidden) hidden = h;
            return true;
        }
        shown = h;
        return false;
    });
    return shown ? shown : hidden;
}
}  // namespace

ui::Hwnd FindChildBeside(ui::Hwnd top, int id, int siblingId) {
    return Find(top, id, siblingId);
}

ui::Hwnd FindChild(ui::Hwnd top, int id) {
    return Find(top, id, 0);
}
