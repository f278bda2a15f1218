// The exports of remitdesk.so: the host passes its values by name, shows the
// payout window in its panel, moves it, and hands it keys and actions.
#include <cstdint>
#include <memory>

#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "maindlg.h"
#include "platform/ui/window.h"
#include "plugin_exports.h"
#include "remitdesk_state.h"

#define REMIT_API extern "C" __attribute__((visibility("default")))

namespace ui = platform::ui;

namespace {
// The payout window goes with the library: its code lives here, so it must
// not outlive an unload (its start-up thread is joined first).
std::unique_ptr<CRemitdeskmaindlg>& MainWindow() {
    static std::unique_ptr<CRemitdeskmaindlg> main;
    return main;
}
}  // namespace

REMIT_API std::uint64_t Setmainhwnd(std::uint64_t hwnd) {
    return remit::KeepHostMain(hwnd);
}

REMIT_API void SetParamHandle(void* event) {
    if (event) Remit().terminal = static_cast<platform::Event*>(event);
}

REMIT_API void SetParamList(const char* name, const char* value) {
    remit::SetParamFromHost(name, value);
}

REMIT_API int GetParamlist(const char* name, char* value) {
    return remit::CopyParamToHost(name, value);
}

REMIT_API std::uint64_t ShowForm(std::uint64_t parent, HostContext* ctx, int x, int y, int cx, int cy) {
    try {
        const bool made = MainWindow() != nullptr;
        CRemitdeskmaindlg* main = remit::OpenMainWindow(MainWindow(), parent, ctx, [](const HostContext&) {});
        if (!main) return 0;
        if (!made) main->ShowWindow(ui::SW_SHOW);  // runs the window's initialisation
        main->ShowFormAt(x, y, cx, cy);
        return main->GetSafeHwnd();
    } catch (...) {
        return 0;
    }
}

REMIT_API void Formsize(int x, int y, int cx, int cy) {
    if (auto& main = MainWindow()) {
        main->MoveWindow(x, y, cx, cy, true);
        main->Invalidate(true);
    }
}

REMIT_API void SetAction(int kind, const char* text, const char* /*extra*/) {
    remit::ActionTo(MainWindow(), kind, text);
}

REMIT_API int SetKeyDown(MSG* msg) {
    return remit::RouteKeyTo(MainWindow(), msg);
}
