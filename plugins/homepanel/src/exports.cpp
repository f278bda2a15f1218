// The six exports of the home panel library (plain C, bound by name by the
// host's main window).

#include <memory>

#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "homepanel_state.h"
#include "platform/export.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

namespace {

template <typename Panel>
bool Exists(const std::unique_ptr<Panel>& panel) {
    return panel && panel->IsWindow();
}

// Creates a missing panel window at the rectangle; a failure leaves it
// missing for the next ShowDlg to try again.
template <typename Panel>
bool Ensure(std::unique_ptr<Panel>& panel, ui::Window* parent, int x, int y, int cx, int cy) {
    if (Exists(panel)) return true;
    panel = std::make_unique<Panel>(parent);
    if (panel->CreateAt(x, y, cx, cy)) return true;
    panel.reset();
    return false;
}

template <typename Panel>
void Show(const std::unique_ptr<Panel>& panel, bool show) {
    if (Exists(panel)) panel->ShowWindow(show ? ui::SW_SHOW : ui::SW_HIDE);
}

}  // namespace

extern "C" {

PLATFORM_API std::uint64_t ShowDlg(std::uint64_t parent, HostContext* ctx, int x, int y, int cx, int cy) noexcept {
    try {
        auto& s = HomePanel();
        s.ctx = ctx;
        if (ctx) g_pubdata = ctx;  // the reports and requests read the host record
        ui::Window* host = ui::FromHandle(parent);
        if (!host) return 0;
        if (Ensure(s.navigation, host, x, y, cx, cy)) s.navigation->m_hHostWnd = parent;
        if (Ensure(s.home, host, x, y, cx, cy)) s.home->m_hHostWnd = parent;
        return Exists(s.navigation) ? s.navigation->GetSafeHwnd() : 0;
    } catch (...) {
        return 0;
    }
}

PLATFORM_API void SetParam(const char* name, const char* value) noexcept {
    try {
        HomePanel().params.Set(name, value);
    } catch (...) {
    }
}

PLATFORM_API void SetBtnVector(const char* kind, std::vector<PanelButton>* buttons) noexcept {
    try {
        HomePanel().params.SetButtons(kind, buttons);
    } catch (...) {
    }
}

PLATFORM_API void ShowOrHide(int type) noexcept {
    try {
        const auto v = VisibilityFor(type);
        if (!v) return;
        auto& s = HomePanel();
        // Hide first, so that the two panels are never shown together.
        if (!v->navigation) Show(s.navigation, false);
        if (!v->home) Show(s.home, false);
        if (v->navigation) Show(s.navigation, true);
        if (v->home) Show(s.home, true);
    } catch (...) {
    }
}

PLATFORM_API void SetShowPos(int group) noexcept {
    try {
        auto& s = HomePanel();
        if (Exists(s.navigation)) s.navigation->ShowGroup(group);
    } catch (...) {
    }
}

PLATFORM_API int DllPreTranslateMessage(MSG* msg) noexcept {
    try {
        auto& s = HomePanel();
        if (msg && msg->message == ui::WM_MOUSEMOVE && Exists(s.navigation)) s.navigation->TrackTip(*msg);
    } catch (...) {
    }
    return 0;
}

}  // extern "C"
