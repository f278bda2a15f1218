#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/serial_port.h"

namespace padlink {

// One COM port on the platform's serial port: its monitor thread puts every
// received byte into the receive buffer; WriteToPort drops unread reply bytes
// and sends the request whole (within the write time-out); the command layer
// polls the frame getters until a whole reply is there.
class CSerialPort {
public:
    // Larger than the 2 KB of the original so that a 4 KB print or pass-through
    // request fits; anything beyond is refused, never written past.
    static constexpr std::size_t kBufferSize = 8192;

    CSerialPort();
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // 1 opened, 0 not. The owner window and event mask are accepted for the
    // callers' sake; line events go nowhere.
    int InitPort(void* owner, int portNumber, int baud, char parity, int dataBits, int stopBits,
                 unsigned eventMask, int spareBufferSize);
    int StartMonitoring();
    // Drops unread reply bytes, queues the bytes; the send count afterwards,
    // or -1 when they do not fit the send buffer (nothing queued).
    int WriteToPort(const std::uint8_t* bytes, int count);
    // A whole frame off the front of the receive buffer: its length, 0 while
    // none is complete, -1 when the front can never be a frame that fits
    // `capacity` (it is dropped).
    int GetFrame(std::uint8_t* out, int capacity);
    int GetLandiFrame(std::uint8_t* out, int capacity);
    int ClosePort();

    int portNumber() const { return port_; }
    bool isOpen() const;
    bool overrun() const { return overrun_.load(); }

private:
    void received(const std::uint8_t* data, std::size_t n);
    template <class Scan>
    int takeFrame(std::uint8_t* out, int capacity, Scan scan);

    mutable std::mutex lock_;  // guards both buffers and counts
    std::atomic<bool> overrun_{false};
    int port_ = 0;
    std::array<std::uint8_t, kBufferSize> rx_{};
    std::size_t rxCount_ = 0;
    platform::SerialPort dev_;  // declared last: its monitor stops before the buffers go
};

}  // namespace padlink
