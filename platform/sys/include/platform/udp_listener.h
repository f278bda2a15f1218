#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/export.h"
#include "platform/socket.h"

namespace platform {

// A UDP socket bound to 127.0.0.1 that one thread reads and any other thread
// can stop at once: Receive waits for a datagram or for Stop, never for a
// fixed time, so a listener ends as soon as it is asked to.
class PLATFORM_API UdpListener {
public:
    UdpListener();
    ~UdpListener();
    UdpListener(const UdpListener&) = delete;
    UdpListener& operator=(const UdpListener&) = delete;

    // 127.0.0.1:`port`; 0 takes a free port (see port()).
    NetError Bind(std::uint16_t port);
    std::uint16_t port() const { return port_; }
    // One datagram, cut to `size` (`got` is what was kept); Closed once Stop
    // was called (also when it was called before this call). With `ownAccount`,
    // also whether the sending socket belongs to this process's account (false
    // too when it is gone already: a sender that must be believed keeps its
    // socket open a moment after sending).
    NetError Receive(void* data, std::size_t size, std::size_t& got, bool* ownAccount = nullptr);
    // Wakes a waiting Receive and makes every later one return Closed.
    void Stop();

private:
    int fd_ = -1;
    int wake_ = -1;  // eventfd, readable once stopped
    std::uint16_t port_ = 0;
};

}  // namespace platform
