// The three exports of the notice panel library (plain C, bound by name by
// the host's main window).

#include <memory>

#include "base/host_context.h"
#include "base/public_data.h"
#include "noticeboard_dlg.h"
#include "platform/export.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

namespace {
struct BoardState {
    std::uint64_t mainWindow = 0;  // kept for the host; nothing here uses it
    std::unique_ptr<CNoticeBoardRightDlg> panel;  // goes with the library, where its code lives
};
BoardState& State() {
    static BoardState state;
    return state;
}
bool Exists() {
    return State().panel && State().panel->IsWindow();
}
}  // namespace

extern "C" {

PLATFORM_API std::uint64_t ShowNoticeBoardForm(std::uint64_t parent, HostContext* ctx, int x, int y, int cx,
                                               int cy) noexcept {
    try {
        auto& s = State();
        if (ctx) g_pubdata = ctx;
        if (!Exists()) {
            ui::Window* host = ui::FromHandle(parent);
            if (!host) return 0;
            auto panel = std::make_unique<CNoticeBoardRightDlg>(host);
            if (!panel->CreateModeless()) return 0;
            panel->m_hHostWnd = parent;
            panel->ShowWindow(ui::SW_SHOW);
            s.panel = std::move(panel);
        }
        s.panel->MoveWindow(x, y, cx, cy, true);
        return s.panel->GetSafeHwnd();
    } catch (...) {
        return 0;
    }
}

PLATFORM_API std::uint64_t Setmainhwnd(std::uint64_t hwnd) noexcept {
    State().mainWindow = hwnd;
    return hwnd;
}

PLATFORM_API void ShowOrHideWindow(int command) noexcept {
    try {
        if (!Exists()) return;
        if (command == 5) State().panel->ShowWindow(ui::SW_RESTORE);
        else if (command == 0) State().panel->ShowWindow(ui::SW_HIDE);
    } catch (...) {
    }
}

}  // extern "C"
