#pragma once

// The relay's side of the shared terminal-port lock ("LFT_PAY"; tests rename
// it with SUITE_PORT_LOCK_NAME).

#include <chrono>
#include <memory>
#include <string>

namespace codec {
class CComPortLock;
}
namespace platform {
class SharedMemory;
}

namespace termfleet {

std::string PortLockName();

class TermfleetPortLock {
public:
    TermfleetPortLock();
    ~TermfleetPortLock();
    TermfleetPortLock(const TermfleetPortLock&) = delete;
    TermfleetPortLock& operator=(const TermfleetPortLock&) = delete;

    // 0 mapped; the system's error number when making or opening the block
    // failed; -2 no block (a name or size refused); -3 no view of it (it
    // exists smaller, or cannot be mapped).
    int MapPortLock();
    // Claims the port within `wait`, asking a holder (state 1) to give it up
    // (state 3). 0 taken (state 1, held), -1 not within the time.
    int AcquirePortLock(std::chrono::milliseconds wait = std::chrono::milliseconds(10000));
    // Frees the port when this object holds it.
    void ReleasePortLock();
    bool held() const;
    int state() const;

private:
    std::unique_ptr<platform::SharedMemory> view_;  // tells why mapping failed
    std::unique_ptr<codec::CComPortLock> lock_;
    bool mapped_ = false;
};

}  // namespace termfleet
