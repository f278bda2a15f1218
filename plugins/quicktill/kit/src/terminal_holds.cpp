#include "quicktill_kit/terminal_holds.h"

#include "platform/clock.h"
#include "platform/module.h"

KeepAliveHold::KeepAliveHold(void* paymentLibrary, bool hold, unsigned settleMs) : settleMs_(settleMs) {
    if (!hold) return;
    if (auto stop = reinterpret_cast<Fn>(platform::FindExport(paymentLibrary, "StopLitAliv"))) {
        stop();
        start_ = reinterpret_cast<Fn>(platform::FindExport(paymentLibrary, "StartLitAliv"));
    }
}

KeepAliveHold::~KeepAliveHold() {
    if (!start_) return;
    if (settleMs_) platform::SleepMs(settleMs_);
    start_();
}
