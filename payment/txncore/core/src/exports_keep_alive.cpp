// The keep-alive thread and the customer display.
#include "core_state.h"
#include "txncore/exports.h"

using namespace txncore;

TXNCORE_API int StartLitAliv() try { return StartKeepAlive(); } catch (...) {
    return -1;
}

TXNCORE_API int StopLitAliv() try { return StopKeepAlive(); } catch (...) {
    return 0;
}

TXNCORE_API int do_CDSetMoney(int lamp, const char* amount) try {
    return ShowCustomerDisplayMoney(lamp, amount);
} catch (...) {
    return -1;
}
