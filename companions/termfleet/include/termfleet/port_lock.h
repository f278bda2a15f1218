#pragma once

// The relay's side of the shared terminal-port lock ("LFT_PAY"; tests rename
// it with SUITE_PORT_LOCK_NAME).

#include <chrono>
#include <memory>
#include <string>

namespace codec {
class CComPortLock;
}

namespace termfleet {

std::string PortLockName();

class TermfleetPortLock {
public:
    TermfleetPortLock();
    ~TermfleetPortLock();
    TermfleetPortLock(const TermfleetPortLock&) = delete;
    TermfleetPortLock& operator=(const TermfleetPortLock&) = delete;

    // 0 mapped, -2 when the block cannot be made or mapped.
    int MapPortLock();
    // Claims the port within `wait`, asking a holder (state 1) to give it up
    // (state 3). 0 taken (state 1, held), -1 not within the time.
    int AcquirePortLock(std::chrono::milliseconds wait = std::chrono::milliseconds(10000));
    // Frees the port when this object holds it.
    void ReleasePortLock();
    bool held() const;
    int state() const;

private:
    std::unique_ptr<codec::CComPortLock> lock_;
    bool mapped_ = false;
};

}  // namespace termfleet
