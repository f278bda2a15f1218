// The four exports of the counter cashier (plain C, bound by name by the host).

#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "countertill/counter_dlg.h"
#include "countertill/till_state.h"
#include "platform/export.h"
#include "platform/ui/window.h"

extern "C" {

PLATFORM_API void SetParam(const char* name, const char* value) noexcept {
    try {
        StoreCounterParam(name, value);
    } catch (...) {
    }
}

PLATFORM_API void SetParamdll(const char* name, void* handle) noexcept { StoreCounterHandle(name, handle); }

PLATFORM_API std::uint8_t GetConnect(int which) noexcept { return ReadCounterConnect(which); }

PLATFORM_API void ShowForm(std::uint64_t parent, HostContext* ctx, PayWayList* list, int count,
                           std::uint8_t t0) noexcept {
    try {
        RunCounterForm(platform::ui::FromHandle(parent), ctx, list, count, t0 != 0);
    } catch (...) {
    }
}
}

static_assert(sizeof(PfnSetParam) == sizeof(&SetParam) && sizeof(PfnCounterShowForm) == sizeof(&ShowForm),
              "export types of the boundary header");
