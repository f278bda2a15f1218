// The five exports of the quick cashier (plain C, bound by name by the host).

#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "platform/export.h"
#include "platform/ui/window.h"
#include "quicktill/till_dlg.h"
#include "quicktill/till_state.h"

extern "C" {

PLATFORM_API void SetParam(const char* name, const char* value) noexcept {
    try {
        StoreTillParam(name, value);
    } catch (...) {
    }
}

PLATFORM_API void SetParamdll(const char* name, void* handle) noexcept { StoreTillHandle(name, handle); }

PLATFORM_API void SetPayWay(PayWayList* list) noexcept {
    try {
        Till().payWays = list ? *list : PayWayList{};
    } catch (...) {
    }
}

PLATFORM_API std::uint8_t GetConnect(int which) noexcept { return ReadConnect(which); }

PLATFORM_API void ShowDlg(std::uint64_t parent, HostContext* ctx, int count, std::uint8_t t0) noexcept {
    try {
        Till().hostContext = ctx;
        if (ctx) g_pubdata = ctx;  // this module's own: diagnostic rows and request heads read it
        CFastCounterTillUIDlg dlg(platform::ui::FromHandle(parent));
        dlg.m_strAppendValue = Till().appendValue;
        dlg.m_nOpenCount = count;
        dlg.m_bT0Enabled = t0 != 0;
        dlg.DoModal();
    } catch (...) {
    }
}
}

static_assert(sizeof(PfnSetParam) == sizeof(&SetParam) && sizeof(PfnQuickShowDlg) == sizeof(&ShowDlg),
              "export types of the boundary header");
