#pragma once
// The dial-up terminal's USB exchange: one request written, one plain frame
// read back until its declared length is complete, within a time-out, in
// short slices so that a close from another thread ends the wait.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/bulk_transport.h"

namespace ccomlib {

inline constexpr int kReplyMax = 1024;

// Results of ReadWrite.
enum : int {
    kOk = 0,
    kBadArgument = -1,
    kWriteFailed = -2,
    kTimedOut = -3,
    kClosed = -4,
    kDeviceGone = -5,
    kReplyTooLong = -6,
};

struct Settings {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int timeoutMs = 300000;  // as long as the COM trade wait
    int sliceMs = 50;
};

// CCOMLIB_VENDOR_ID and CCOMLIB_PRODUCT_ID (hexadecimal; unset: 0, so no
// device), CCOMLIB_TIMEOUT_MS (decimal).
Settings SettingsFromEnvironment();

class CComSession {
public:
    explicit CComSession(std::unique_ptr<platform::BulkTransport> transport);
    // A non-zero handle when the device was opened, 0 otherwise.
    int Open(const Settings& s);
    int ReadWrite(int handle, const std::uint8_t* request, int len, std::uint8_t* reply, int* replyLen);
    // May come from any thread; a wait in ReadWrite ends within one slice.
    int Close(int handle);
    int WriteRaw(int handle, const std::uint8_t* data, int len);
    int ReadRaw(int handle, std::uint8_t* buf, int cap);

private:
    std::unique_ptr<platform::BulkTransport> transport_;
    std::mutex use_;  // one exchange at a time; Close waits for it to leave
    std::atomic<bool> closing_{false};
    std::atomic<int> handle_{0};
    Settings settings_;
    int next_ = 1;
};

}  // namespace ccomlib
