#include "termfleet/port_lock.h"

#include <cstdlib>

#include "codec/com_port_lock.h"
#include "platform/clock.h"
#include "platform/shared_memory.h"

namespace termfleet {

std::string PortLockName() {
    const char* name = std::getenv("SUITE_PORT_LOCK_NAME");
    return name && *name ? std::string(name) : std::string("LFT_PAY");
}

TermfleetPortLock::TermfleetPortLock()
    : view_(std::make_unique<platform::SharedMemory>()), lock_(std::make_unique<codec::CComPortLock>()) {}

TermfleetPortLock::~TermfleetPortLock() { ReleasePortLock(); }

int TermfleetPortLock::MapPortLock() {
    if (mapped_) return 0;
    // Our own view tells the failures apart; the lock's view of the same block
    // then does the state changes.
    switch (view_->Open(PortLockName(), codec::kPortLockSize)) {
        case platform::SharedMemoryError::Ok:
            break;
        case platform::SharedMemoryError::SizeMismatch:
            return -3;
        case platform::SharedMemoryError::NoView:
            return view_->systemError() > 0 ? view_->systemError() : -3;
        case platform::SharedMemoryError::SystemError:
            return view_->systemError() > 0 ? view_->systemError() : -2;
        default:
            return -2;
    }
    if (lock_->Map(PortLockName()) != 0) {
        view_->Close();
        return -3;
    }
    mapped_ = true;
    return 0;
}

int TermfleetPortLock::AcquirePortLock(std::chrono::milliseconds wait) {
    if (MapPortLock() != 0) return -1;
    const std::uint64_t end = platform::TickCount64() + static_cast<std::uint64_t>(wait.count());
    for (;;) {
        if (!lock_->held) {
            const int state = lock_->GetState();
            // Claimed in one compare-and-swap: two programs that both see 0
            // cannot both take the port.
            if (state == codec::kPortFree && lock_->SetTaken()) {
                lock_->held = true;
                return 0;
            }
            if (state == codec::kPortTaken) (void)lock_->SetRequested();
        } else {
            return 0;
        }
        if (platform::TickCount64() >= end) return -1;
        platform::SleepMs(200);
    }
}

void TermfleetPortLock::ReleasePortLock() {
    if (!lock_->held) return;
    (void)lock_->Release();
    lock_->held = false;
}

bool TermfleetPortLock::held() const { return lock_->held; }

int TermfleetPortLock::state() const { return lock_->GetState(); }

}  // namespace termfleet
