// The pre-flight and terminal checks that hosts call.
#include "core_state.h"
#include "txncore/exports.h"

using namespace txncore;

TXNCORE_API int do_Check(const char* kind, int* flag) try { return DoCheck(kind, flag); } catch (...) {
    return -1;
}

TXNCORE_API int checkPosBusiness(unsigned char* out, int length) try {
    return CheckPosBusiness(out, length);
} catch (...) {
    return -1;
}

TXNCORE_API int checkPosFormTms() try { return CheckPosFormTms(); } catch (...) {
    return -1;
}
