#include "quicktill_kit/terminal_holds.h"

#include "base/terminal_wait.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/module.h"

TerminalEventHold::TerminalEventHold(platform::Event* event, const std::atomic<bool>* giveUp)
    : event_(event) {
    taken_ = event_ && WaitForTerminal(*event_, giveUp) == platform::WaitResult::Signaled;
}

TerminalEventHold::~TerminalEventHold() {
    if (taken_) event_->Set();
}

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
