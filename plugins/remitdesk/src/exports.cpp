// The exports of remitdesk.so: the host passes its values by name, shows the
// payout window in its panel, moves it, and hands it keys and actions.
#include <cstdint>
#include <memory>

#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "maindlg.h"
#include "platform/ui/window.h"
#include "remitdesk/params.h"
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
    Remit().hostMain = hwnd;
    return hwnd;
}

REMIT_API void SetParamHandle(void* event) {
    if (event) Remit().terminal = static_cast<platform::Event*>(event);
}

REMIT_API void SetParamList(const char* name, const char* value) {
    if (!name) return;
    try {
        remit::SetParam(name, value ? value : "");
    } catch (...) {
    }
}

REMIT_API int GetParamlist(const char* name, char* value) {
    if (!name) return 0;
    try {
        return remit::CopyParam(name, value, kParamValueCapacity);
    } catch (...) {
        return 0;
    }
}

REMIT_API std::uint64_t ShowForm(std::uint64_t parent, HostContext* ctx, int x, int y, int cx, int cy) {
    try {
        auto& main = MainWindow();
        if (!main) {
            if (!ctx) return 0;
            Remit().ctx = ctx;
            g_pubdata = ctx;  // the request heads read the host record
            main = std::make_unique<CRemitdeskmaindlg>(ui::FromHandle(parent));
            if (!main->CreateModeless()) {
                main.reset();
                return 0;
            }
            main->ShowWindow(ui::SW_SHOW);  // runs the window's initialisation
        }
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
    try {
        if (auto& main = MainWindow()) main->Action(kind, text ? text : "");
    } catch (...) {
    }
}

REMIT_API int SetKeyDown(MSG* msg) {
    try {
        auto& main = MainWindow();
        return main && msg ? main->RouteKey(*msg) : 0;
    } catch (...) {
        return 0;
    }
}
