#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/serial_port.h"

namespace padlink {

// The frame forms a waiting call can ask for.
enum class FrameKind : std::uint8_t { Plain, Landi };

// One COM port on the platform's serial port: its monitor thread puts every
// received byte into the receive buffer and signals waiting calls; WriteToPort
// drops unread reply bytes and sends the request whole (within the write
// time-out); the command layer polls the frame getters until a whole reply is
// there, and between polls waits for that signal instead of sleeping blindly.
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
    // Waits up to `ms` until the front of the receive buffer holds a whole
    // frame of `kind` (by its length) or one it can never hold; true then.
    bool WaitForFrame(FrameKind kind, std::uint32_t ms);
    int ClosePort();

    int portNumber() const { return port_; }
    bool isOpen() const;
    bool overrun() const { return overrun_.load(); }

private:
    void received(const std::uint8_t* data, std::size_t n);
    template <class Scan>
    int takeFrame(std::uint8_t* out, int capacity, Scan scan);

    bool frameAtFront(FrameKind kind) const;  // under lock_

    mutable std::mutex lock_;  // guards both buffers and counts
    std::condition_variable arrived_;  // the monitor's signal: bytes came
    std::atomic<bool> overrun_{false};
    int port_ = 0;
    std::array<std::uint8_t, kBufferSize> rx_{};
    std::size_t rxCount_ = 0;
    platform::SerialPort dev_;  // declared last: its monitor stops before the buffers go
};

// The pause between polls of a reply: ends as soon as a whole frame is there.
inline auto ArrivalPause(CSerialPort& port, FrameKind kind) {
    return [&port, kind](std::uint32_t ms) { (void)port.WaitForFrame(kind, ms); };
}

}  // namespace padlink
