#pragma once

#include <string>

#include "base/host_context.h"
#include "orderdetail/detail_rules.h"
#include "platform/ui/types.h"

class CAddmaindlg;

// What the callers hand the viewer for one order (the library is loaded for
// one call and freed after it).
struct DetailModule {
    orderdetail::ParamList params;
    int voucherKind = 0;
    void* txnModule = nullptr;
    void* terminalEvent = nullptr;
    platform::ui::Hwnd payWindow = 0;  // receives WM_PAY_SAVED_ORDER
    HostContext* ctx = nullptr;
    std::string amount;
    CAddmaindlg* window = nullptr;
    int positionChanges = 0;  // the detail window's, for the library's life
};
DetailModule& Module();

inline constexpr std::uint32_t WM_PAY_SAVED_ORDER = 0x403;
