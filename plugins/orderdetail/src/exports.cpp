// The exports of orderdetail.so: the caller sets the parameters and handles,
// ShowForm runs the detail window of one order modally, Close ends it from
// within (the caller's handling of WM_PAY_SAVED_ORDER).
#include <cstdint>
#include <cstring>

#include "addmain_dlg.h"
#include "base/plugin_abi.h"
#include "detail_module.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

#define DETAIL_API extern "C" __attribute__((visibility("default")))

namespace ui = platform::ui;

DETAIL_API void SetParamList(const char* name, const char* value) {
    if (name) Module().params.Set(name, value ? value : "");
}

DETAIL_API int SetIsPay(int kind) {
    Module().voucherKind = kind;
    return kind;
}

DETAIL_API void SetHinstance(void* module) {
    Module().txnModule = module;
}

DETAIL_API void SetHandle(void* event) {
    Module().terminalEvent = event;
}

DETAIL_API void SetHwnd(std::uint64_t hwnd) {
    Module().payWindow = hwnd;
}

DETAIL_API void ShowForm(std::uint64_t parent, HostContext* ctx, const char* amount, int, int, int, int) {
    DetailModule& m = Module();
    m.ctx = ctx;
    if (ctx) g_pubdata = ctx;
    m.amount = amount ? amount : "";
    try {
        CAddmaindlg dlg(ui::FromHandle(parent));
        m.window = &dlg;
        dlg.DoModal();
    } catch (...) {
    }
    m.window = nullptr;
}

DETAIL_API void Close(int flag) {
    DetailModule& m = Module();
    if (!m.window || !m.window->IsWindow()) return;
    if (flag != 0) m.window->SendMessage(ui::WM_CLOSE);
    else m.window->GoodsPage().RegisterKeys();  // the keys back after an unpaid attempt
}
