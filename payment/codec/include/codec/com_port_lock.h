#pragma once

// The terminal port lock: a 10-byte named block ("LFT_PAY") through which the
// process holding the PIN pad's port learns that another one asks for it.
// Bytes 0-3 hold the state (0 free, 1 taken, 3 requested), little-endian.
// Bytes 4-7 hold the holder's process id, so that every change is one atomic
// compare-and-swap of bytes 0-7 and a holder that died can be recognised.

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {
class SharedMemory;
}

namespace codec {

inline constexpr int kPortFree = 0;
inline constexpr int kPortTaken = 1;
inline constexpr int kPortRequested = 3;
inline constexpr std::size_t kPortLockSize = 10;

// The payment core leaves its held flag to itself on Release; the cashier
// control's Release clears it.
enum class PortLockForm : std::uint8_t { PaymentCore, CashierControl };

class CComPortLock {
public:
    explicit CComPortLock(PortLockForm form = PortLockForm::PaymentCore);
    ~CComPortLock();
    CComPortLock(const CComPortLock&) = delete;
    CComPortLock& operator=(const CComPortLock&) = delete;

    // 0 mapped (created or opened); -1 when the block cannot be made or mapped.
    int Map(std::string_view name);
    // Claims the port: true when it was free, is ours already or its holder has
    // died; false when unmapped or another live process holds it.
    bool SetTaken();
    // Asks a holder to give the port up: true when the state is now 3.
    bool SetRequested();
    // Frees the port unless another live process holds it.
    bool Release();
    // The state, or -1 unmapped. A holder that has died reads as free.
    int GetState();
    // Keeps the view: it stays mapped for the object's life.
    void Close() {}

    bool held = false;  // set by the users right after SetTaken

private:
    static void Trace(const char*) {}  // a step of Map; traces are off
    std::uint64_t* word() const;
    bool holderGone(std::uint32_t pid) const;

    PortLockForm form_;
    std::unique_ptr<platform::SharedMemory> block_;
    std::uint32_t self_;
};

}  // namespace codec
