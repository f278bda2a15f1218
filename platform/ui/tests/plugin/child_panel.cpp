// A plug-in for the real-display tests: a panel of its own made as a child of
// the host's window, as the suite's plug-ins make theirs.

#include <cstdint>

#include "platform/export.h"
#include "platform/ui/controls.h"
#include "platform/ui/dc.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

namespace {

class Panel : public ui::Window {
protected:
    void OnPaint() override {
        ui::PaintDc dc(this);
        dc.FillSolidRect(GetClientRect(), ui::Rgb(40, 120, 200));
        dc.SetBkMode(ui::TRANSPARENT);
        dc.SetTextColor(ui::Rgb(255, 255, 255));
        dc.TextOut(8, 8, "plug-in panel");
    }
};

Panel* g_panel = nullptr;
ui::Static* g_label = nullptr;

}  // namespace

extern "C" PLATFORM_API std::uint64_t ShowPanel(std::uint64_t parent, int x, int y, int cx, int cy) noexcept {
    ui::Window* host = ui::FromHandle(parent);
    if (!host || g_panel) return 0;
    g_panel = new Panel;
    g_panel->Create("", ui::WS_CHILD | ui::WS_VISIBLE, {x, y, x + cx, y + cy}, host, 700);
    g_label = new ui::Static;
    g_label->Create("label of the plug-in", ui::WS_CHILD | ui::WS_VISIBLE, {8, 30, 180, 50}, g_panel, 701);
    return g_panel->GetSafeHwnd();
}

extern "C" PLATFORM_API void ClosePanel() noexcept {
    delete g_label;
    delete g_panel;
    g_label = nullptr;
    g_panel = nullptr;
}

// A cursor as this plug-in sees its ids (its own table first).
extern "C" PLATFORM_API std::uint64_t LoadPanelCursor(int id) noexcept {
    return ui::LoadCursorResource(id);
}
