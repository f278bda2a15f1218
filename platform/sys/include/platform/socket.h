#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/export.h"

namespace platform {

enum class [[nodiscard]] NetError {
    Ok = 0,
    BadAddress,    // not a host name or address that resolves, or port 0 where one is needed
    Refused,       // nobody listens there
    Unreachable,   // no route to the host
    Timeout,
    Closed,        // the peer closed the connection
    NotConnected,
    IoError,
    BadArgument,   // missing buffer, absurd size
};

PLATFORM_API const char* NetErrorText(NetError e);

// A TCP client connection (the original's blocking sockets with select time-outs).
class PLATFORM_API TcpClient {
public:
    static constexpr std::size_t kMaxTransfer = 64 * 1024 * 1024;

    TcpClient() = default;
    ~TcpClient();
    TcpClient(TcpClient&& other) noexcept;
    TcpClient& operator=(TcpClient&& other) noexcept;
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    NetError Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);
    // The system's error number of the last failed Connect (ECONNREFUSED,
    // ETIMEDOUT...), for traces; 0 when the name did not resolve.
    int systemError() const { return sysError_; }
    void Close();
    bool connected() const { return fd_ >= 0; }

    // Sends every byte within `timeout`.
    NetError Send(const void* data, std::size_t size, std::chrono::milliseconds timeout);
    // Waits up to `timeout` for bytes and takes what has come, up to `size`.
    NetError Receive(void* data, std::size_t size, std::size_t& got, std::chrono::milliseconds timeout);
    // Waits up to `timeout` until a read would not block (bytes, the peer's
    // close or an error have come): for a reader that has just found nothing,
    // so that it does not look again before it waits.
    NetError WaitReadable(std::chrono::milliseconds timeout);
    // Takes exactly `size` bytes within `timeout` (a length-prefixed frame).
    NetError ReceiveAll(void* data, std::size_t size, std::chrono::milliseconds timeout);

private:
    int fd_ = -1;
    int sysError_ = 0;
};

// A UDP socket on the loopback address (the hand-over of links to a running
// program goes to 127.0.0.1).
class PLATFORM_API UdpSocket {
public:
    static constexpr std::size_t kMaxDatagram = 65507;

    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds to 127.0.0.1:`port`; 0 takes a free port (see port()).
    NetError Bind(std::uint16_t port);
    std::uint16_t port() const { return port_; }
    // Sends one datagram; the socket is made on first use when not bound.
    NetError SendTo(const std::string& host, std::uint16_t port, const void* data, std::size_t size);
    // One datagram within `timeout`; a longer one is cut to `size`.
    NetError Receive(void* data, std::size_t size, std::size_t& got, std::chrono::milliseconds timeout);
    void Close();

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace platform
