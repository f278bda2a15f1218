// The exports of fundsweep.so: the host passes its values by name, shows the
// fund-collection window in its panel, moves it, and hands it keys and actions.
#include <cstdint>
#include <memory>

#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "fundsweep/transport.h"
#include "maindlg.h"
#include "platform/ui/window.h"
#include "plugin_exports.h"

#define FUND_API extern "C" __attribute__((visibility("default")))

namespace ui = platform::ui;

namespace {
// The window goes with the library: its code lives here, so it must not
// outlive an unload (its threads are joined first).
std::unique_ptr<CFundsweepmaindlg>& MainWindow() {
    static std::unique_ptr<CFundsweepmaindlg> main;
    return main;
}
}  // namespace

FUND_API std::uint64_t Setmainhwnd(std::uint64_t hwnd) {
    return remit::KeepHostMain(hwnd);
}

FUND_API void SetParamList(const char* name, const char* value) {
    remit::SetParamFromHost(name, value);
}

FUND_API int GetParamlist(const char* name, char* value) {
    return remit::CopyParamToHost(name, value);
}

FUND_API std::uint64_t ShowForm(std::uint64_t parent, HostContext* ctx, int x, int y, int cx, int cy) {
    try {
        CFundsweepmaindlg* main =
            remit::OpenMainWindow(MainWindow(), parent, ctx,
                                  [](const HostContext& host) { fund::InstallTransport(host.m_strAppDir); });
        if (!main) return 0;
        main->ShowWindow(ui::SW_SHOW);  // the first showing builds the pages
        main->MoveWindow(x, y, cx - x, cy - y, true);
        main->ResetPages();
        return main->GetSafeHwnd();
    } catch (...) {
        return 0;
    }
}

FUND_API void Formsize(int x, int y, int cx, int cy) {
    if (auto& main = MainWindow()) main->MoveWindow(x, y, cx - x, cy - y, true);
}

FUND_API void Setbitmap(void* /*bitmap*/) {}

FUND_API void SetAction(int kind, const char* text) {
    remit::ActionTo(MainWindow(), kind, text);
}

FUND_API int SetKeyDown(MSG* msg) {
    return remit::RouteKeyTo(MainWindow(), msg);
}
