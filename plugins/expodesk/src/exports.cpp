// The three exports of the exhibition cashier (plain C, bound by name by the host).

#include "base/background_requests.h"
#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "expodesk/expo_state.h"
#include "expodesk/tanyishou_dlg.h"
#include "platform/export.h"
#include "platform/ui/window.h"

extern "C" {

PLATFORM_API void SetParam(const char* name, const char* value) noexcept {
    try {
        StoreExpoParam(name, value);
    } catch (...) {
    }
}

PLATFORM_API void SetParamdll(const char* name, void* handle) noexcept { StoreExpoHandle(name, handle); }

PLATFORM_API void ShowDlg(std::uint64_t parent, HostContext* ctx, PayWayList* payWays) noexcept {
    try {
        Expo().hostContext = ctx;
        if (ctx) g_pubdata = ctx;  // this module's own: diagnostic rows and request heads read it
        {
            CTanyishou window(platform::ui::FromHandle(parent), ctx);
            if (payWays) window.m_payWays = *payWays;
            window.DoModal();
        }
        // The host frees the library next: the reports this showing started go first.
        WaitForBackgroundRequests();
    } catch (...) {
    }
}
}

static_assert(sizeof(PfnSetParam) == sizeof(&SetParam) && sizeof(PfnExpoShowDlg) == sizeof(&ShowDlg),
              "export types of the boundary header");
