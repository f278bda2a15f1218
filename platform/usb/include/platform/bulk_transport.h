#pragma once
// A device reached through one bulk-in and one bulk-out endpoint. The USB
// implementation is libusb's; tests put a fake one in its place.

#include <cstdint>
#include <memory>

namespace platform {

enum class [[nodiscard]] BulkResult {
    Ok = 0,
    Timeout,   // nothing moved within the slice
    NoDevice,  // unplugged, or never opened
    Failed,    // any other transfer error
};

class BulkTransport {
public:
    virtual ~BulkTransport() = default;
    // Finds the device by vendor and product id, claims its interface and its
    // bulk endpoints; false when any of that fails (nothing left open).
    virtual bool Open(std::uint16_t vendorId, std::uint16_t productId) = 0;
    virtual BulkResult Write(const std::uint8_t* data, int len, int timeoutMs) = 0;
    // What arrives within timeoutMs, at most cap bytes, counted in got.
    virtual BulkResult Read(std::uint8_t* buf, int cap, int& got, int timeoutMs) = 0;
    virtual void Close() = 0;
};

// The machine's USB through libusb.
std::unique_ptr<BulkTransport> MakeUsbTransport();

}  // namespace platform
