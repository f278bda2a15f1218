// The two exports of the advertisement library (plain C, bound by name by the
// log-in console and the home panel).

#include <memory>

#include "advert_dlg.h"
#include "base/host_context.h"
#include "base/public_data.h"
#include "platform/export.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

namespace {
struct AdvertState {
    std::string windowType = "BIG";
    std::unique_ptr<CAdvertiseDlg> window;  // its code lives here: it goes with the library
};
AdvertState& State() {
    static AdvertState state;
    return state;
}
}  // namespace

extern "C" {

PLATFORM_API int SetWindType(const char* key, const char* value) noexcept {
    try {
        State().windowType = WindowTypeFor(key, value);
    } catch (...) {
    }
    return 0;
}

PLATFORM_API std::uint64_t ShowAdvertForm(std::uint64_t parent, HostContext* ctx, int x, int y, int cx,
                                          int cy) noexcept {
    try {
        auto& s = State();
        if (ctx) g_pubdata = ctx;
        if (!s.window || !s.window->IsWindow()) {
            ui::Window* host = ui::FromHandle(parent);
            if (!host) return 0;
            auto w = std::make_unique<CAdvertiseDlg>(host, IsLargeForm(s.windowType));
            if (!w->CreateModeless()) return 0;
            s.window = std::move(w);
        }
        s.window->MoveWindow(x, y, cx, cy, true);
        s.window->ShowWindow(ui::SW_SHOW);
        return s.window->GetSafeHwnd();
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
