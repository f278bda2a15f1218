#pragma once
// The control's TCP client to its hosts: one connection per trade, read by
// polling into a fixed 2048-byte buffer that the frame readers take from.

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "platform/socket.h"

namespace brisko {

class CHostSocket {
public:
    static constexpr std::size_t kCapacity = 2048;

    explicit CHostSocket(void* owner = nullptr) : owner_(owner) {}
    ~CHostSocket() { Close(); }
    CHostSocket(const CHostSocket&) = delete;
    CHostSocket& operator=(const CHostSocket&) = delete;

    // A dotted IPv4 address or a name's first address. Starts with an empty buffer.
    bool doconnect(const char* serverip, std::uint16_t serverport);
    // -1 not connected or the socket failed (it is closed then), 0 nothing
    // waiting, else the bytes now held. With a wait, bytes that come within it
    // are taken as soon as they come.
    int dodatarecv(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // Waits up to `wait` for bytes (or the connection's end) without reading
    // them: true when a dodatarecv would now find something. For a reader
    // whose last read found nothing.
    bool waitForData(std::chrono::milliseconds wait);
    // Every byte within the send time-out: the length, 0 without a socket, -1 on
    // a failed or short send.
    int dodatasend(const std::uint8_t* data, int len);
    int doconnectsend(const char* serverip, std::uint16_t serverport, const std::uint8_t* data, int len);
    void Close();

    bool connected() const { return connected_; }
    std::uint16_t port() const { return port_; }
    const char* address() const { return address_; }
    const std::uint8_t* data() const { return buffer_; }
    std::size_t received() const { return received_; }
    // Takes n held bytes from the front (the rest move up).
    void take(std::size_t n);
    // Holds bytes as if they had arrived (replays of recorded traffic); what fits.
    std::size_t feed(const std::uint8_t* bytes, std::size_t n);
    void setConnectTimeout(std::chrono::milliseconds t) { connectTimeout_ = t; }
    void setSendTimeout(std::chrono::milliseconds t) { sendTimeout_ = t; }

private:
    void* owner_;
    platform::TcpClient client_;
    std::size_t received_ = 0;
    std::uint8_t buffer_[kCapacity] = {};
    std::uint16_t port_ = 0;
    bool connected_ = false;
    char address_[33] = {};
    std::chrono::milliseconds connectTimeout_{10000};
    std::chrono::milliseconds sendTimeout_{10000};
};

}  // namespace brisko
