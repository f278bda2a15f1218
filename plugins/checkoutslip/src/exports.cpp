// The four exports of the payment form (plain C, as every cashier binds them).

#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/pay_form.h"
#include "platform/export.h"

extern "C" {

PLATFORM_API void SetParam(const char* name, const char* value, const void* block) noexcept {
    try {
        StoreParam(name, value, block);
    } catch (...) {
    }
}

PLATFORM_API void SetParamdll(const char* name, void* handle) noexcept {
    StoreHandle(name, handle);
}

PLATFORM_API void ShowPayForm(std::uint64_t parent, HostContext* ctx, PayWayList* list) noexcept {
    try {
        RunPayForm(parent, ctx, list);
    } catch (...) {
    }
}

PLATFORM_API bool GetPayResult(int* payWay) noexcept {
    return ReadPayResult(payWay);
}
}

static_assert(sizeof(PfnPaySetParam) == sizeof(&SetParam) && sizeof(PfnGetPayResult) == sizeof(&GetPayResult),
              "export types of the boundary header");
