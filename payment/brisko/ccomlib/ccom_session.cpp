/*
 * Keeps one device connection at a time, sends requests over a bulk transport and collects replies
 * that start with a two-byte length. Open gives out a handle that the other calls must present,
 * and use_ admits one call to the transport at a time. Close raises closing_ before it waits for
 * that lock, which is how it interrupts a running ReadWrite.
 */
#include "ccom_session.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace ccomlib {

namespace {

// The whole value must parse: an empty, negative or partly numeric one such as "12ab" in base 10
// yields the fallback.
int envNumber(const char* name, int base, int fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, base);
    return end && *end == '\0' && n >= 0 ? static_cast<int>(n) : fallback;
}

}  // namespace

Settings SettingsFromEnvironment() {
    Settings s;
    // Read as hex and cut to 16 bits, so 12345 becomes 0x2345.
    s.vendorId = static_cast<std::uint16_t>(envNumber("CCOMLIB_VENDOR_ID", 16, 0) & 0xFFFF);
    s.productId = static_cast<std::uint16_t>(envNumber("CCOMLIB_PRODUCT_ID", 16, 0) & 0xFFFF);
    s.timeoutMs = envNumber("CCOMLIB_TIMEOUT_MS", 10, s.timeoutMs);
    return s;
}

CComSession::CComSession(std::unique_ptr<platform::BulkTransport> transport) : transport_(std::move(transport)) {}

int CComSession::Open(const Settings& s) {
    std::lock_guard<std::mutex> g(use_);
    // Reopening ends the previous connection. Its handle then stops matching, even if the new open
    // fails and returns 0.
    if (handle_) transport_->Close();
    handle_ = 0;
    settings_ = s;
    // Close leaves this flag set; without the reset each later call would be refused.
    closing_ = false;
    if (!transport_ || !transport_->Open(s.vendorId, s.productId)) return 0;
    handle_ = next_++;
    if (next_ <= 0) next_ = 1;
    return handle_;
}

int CComSession::ReadWrite(int handle, const std::uint8_t* request, int len, std::uint8_t* reply, int* replyLen) {
    if (!request || len <= 0 || !reply) return kBadArgument;
    if (replyLen) *replyLen = 0;
    std::lock_guard<std::mutex> g(use_);
    if (handle == 0 || handle != handle_ || closing_) return kBadArgument;
    switch (transport_->Write(request, len, settings_.sliceMs * 20)) {
        case platform::BulkResult::Ok: break;
        case platform::BulkResult::NoDevice: return kDeviceGone;
        default: return kWriteFailed;
    }
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole reply; arriving pieces do not extend it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(settings_.timeoutMs);
    // Two bytes are needed first, to learn the length.
    int got = 0, need = 2;
    while (got < need) {
        if (closing_) return kClosed;
        const auto now = Clock::now();
        if (now >= deadline) return kTimedOut;
        const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
        int n = 0;
        // Short slices let the loop notice closing_ and the deadline. The minimum of 1 ms covers a
        // remainder that rounds down to zero. A slice that times out is no error.
        const platform::BulkResult r =
            transport_->Read(reply + got, kReplyMax - got, n, std::min(settings_.sliceMs, std::max(left, 1)));
        if (r == platform::BulkResult::NoDevice || r == platform::BulkResult::Failed) return kDeviceGone;
        got += std::max(0, std::min(n, kReplyMax - got));
        // Kept current so that a timeout or close still reports the partial count.
        if (replyLen) *replyLen = got;
        if (got >= 2) {
            // Low byte first: 05 01 means 261 bytes, so 263 are needed with the prefix.
            need = 2 + (reply[0] | (reply[1] << 8));
            // The control's reply buffer holds 1024 bytes: a longer reply is refused whole.
            if (need > kReplyMax) {
                // Clears all 1024 bytes, so the caller's buffer must be that large whatever reply
                // it expects.
                std::memset(reply, 0, kReplyMax);
                if (replyLen) *replyLen = 0;
                return kReplyTooLong;
            }
        }
    }
    return kOk;
}

int CComSession::Close(int handle) {
    if (handle == 0 || handle != handle_) return kBadArgument;
    // Must come before the lock, which ReadWrite holds for its entire wait.
    closing_ = true;  // a wait in ReadWrite sees it within one slice
    std::lock_guard<std::mutex> g(use_);
    transport_->Close();
    handle_ = 0;
    return kOk;
}

int CComSession::WriteRaw(int handle, const std::uint8_t* data, int len) {
    if (!data || len <= 0) return kBadArgument;
    std::lock_guard<std::mutex> g(use_);
    if (handle == 0 || handle != handle_ || closing_) return kBadArgument;
    return transport_->Write(data, len, settings_.sliceMs * 20) == platform::BulkResult::Ok ? len : kWriteFailed;
}

// Waits one slice at most and looks for no length prefix; a timeout returns the count read so far
// rather than an error.
int CComSession::ReadRaw(int handle, std::uint8_t* buf, int cap) {
    if (!buf || cap <= 0) return kBadArgument;
    std::lock_guard<std::mutex> g(use_);
    if (handle == 0 || handle != handle_ || closing_) return kBadArgument;
    int n = 0;
    const platform::BulkResult r = transport_->Read(buf, std::min(cap, kReplyMax), n, settings_.sliceMs);
    return r == platform::BulkResult::Ok || r == platform::BulkResult::Timeout ? n : kDeviceGone;
}

}  // namespace ccomlib
