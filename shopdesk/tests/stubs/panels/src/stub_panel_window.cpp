/*
 * Backs the plug-in stubs with a call log and one real child window. ShowAt creates the window on
 * first use and later hands back the same handle; Show and handle act on it only while it still
 * exists.
 */
#include "stub_panel_window.h"

#include "platform/ui/dc.h"

namespace ui = platform::ui;

namespace panelstub {

namespace {

// A plain panel that shows where the plug-in's window would be.
class Panel : public ui::Window {
protected:
    void OnPaint() override {
        ui::PaintDc dc(this);
        dc.FillSolidRect(GetClientRect(), ui::Rgb(236, 242, 250));
    }
};

}  // namespace

std::optional<sim::stub::ScriptLine> Call(const void* anchor, const char* plugin, const char* exportName,
                                          const std::string& args) {
    const std::string script = std::string(plugin) + "_stub.txt", calls = std::string(plugin) + "_calls.txt";
    return sim::stub::RecordCall(anchor, script.c_str(), calls.c_str(), exportName, args);
}

std::string RectText(int x, int y, int w, int h) {
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h);
}

std::uint64_t PanelWindow::ShowAt(std::uint64_t parent, int x, int y, int w, int h, bool moveEveryCall) {
    // An existing window is returned before the parent is looked at; one that has been destroyed
    // is made anew.
    if (wnd_ && wnd_->IsWindow()) {
        if (moveEveryCall) wnd_->MoveWindow(x, y, w, h);
        return wnd_->GetSafeHwnd();
    }
    ui::Window* host = ui::FromHandle(parent);
    if (!host) return 0;
    wnd_ = std::make_unique<Panel>();
    // Create takes edges, MoveWindow a size: 10,20,300,200 becomes {10, 20, 310, 220}.
    if (!wnd_->Create("", ui::WS_CHILD | ui::WS_VISIBLE, {x, y, x + w, y + h}, host)) {
        // Dropping the failed window lets the next call try again.
        wnd_.reset();
        return 0;
    }
    return wnd_->GetSafeHwnd();
}

void PanelWindow::Show(bool show) {
    if (wnd_ && wnd_->IsWindow()) wnd_->ShowWindow(show ? ui::SW_SHOW : ui::SW_HIDE);
}

std::uint64_t PanelWindow::handle() const {
    return wnd_ && wnd_->IsWindow() ? wnd_->GetSafeHwnd() : 0;
}

}  // namespace panelstub
