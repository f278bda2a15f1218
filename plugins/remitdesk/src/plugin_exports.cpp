#include "plugin_exports.h"

#include "remitdesk/params.h"
#include "remitdesk_state.h"

namespace remit {

std::uint64_t KeepHostMain(std::uint64_t hwnd) {
    Remit().hostMain = hwnd;
    return hwnd;
}

void SetParamFromHost(const char* name, const char* value) {
    if (!name) return;
    try {
        SetParam(name, value ? value : "");
    } catch (...) {
    }
}

int CopyParamToHost(const char* name, char* value) {
    if (!name) return 0;
    try {
        return CopyParam(name, value, kParamValueCapacity);
    } catch (...) {
        return 0;
    }
}

void AdoptHost(HostContext* ctx) {
    Remit().ctx = ctx;
    g_pubdata = ctx;  // the request heads read the host record
}

}  // namespace remit
