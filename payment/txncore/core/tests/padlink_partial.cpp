// A terminal link library that lacks most exports: it finds a terminal but
// cannot answer its keep-alive frames, search ports or drive a display.
#include "padlink/padlink.h"

extern "C" {

PADLINK_API int findcomport() {
    return 1;
}

PADLINK_API int exitcomport() {
    return 1;
}

PADLINK_API int GetTerInf(TermIdentity* out) {
    if (out) out->status = -1;
    return -1;
}

PADLINK_API int GetTerInf_Ex(TermIdentityEx* out) {
    if (!out) return -1;
    *out = TermIdentityEx{};
    return 1;
}

}  // extern "C"
