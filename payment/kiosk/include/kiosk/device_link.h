#pragma once

// One kit's line to its device: the serial port the kit was opened on, a
// monitor that decodes every frame as it arrives, requests that wait for their
// reply and a queue of the device's own events.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kiosk/frame.h"

namespace platform {
class SerialPort;
}

namespace kiosk {

// The COM number of a device path "\\.\COM<n>" (also "COM<n>"); 0 otherwise.
int ComNumberOf(const char* devicePath);

class DeviceLink {
public:
    DeviceLink();
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Opens COM n (the platform's port mapping) at that speed.
    bool open(int comNumber, int baud);
    void close();
    bool isOpen() const;

    // Sends a request and waits for its reply (its command with the reply bit);
    // nullopt when the line fails or no reply comes in time.
    std::optional<Frame> request(std::uint8_t cmd, const Bytes& data, std::chrono::milliseconds timeout);
    // Sends without waiting.
    bool send(std::uint8_t cmd, const Bytes& data);
    // The next event of the device, waiting up to `timeout`.
    std::optional<Frame> nextEvent(std::chrono::milliseconds timeout);
    void dropEvents();

private:
    void onBytes(const std::uint8_t* data, std::size_t size);

    std::unique_ptr<platform::SerialPort> port_;
    std::mutex m_;
    std::condition_variable cv_;
    FrameDecoder decoder_;
    std::deque<Frame> replies_;
    std::deque<Frame> events_;
    std::mutex requestLock_;  // one request on the line at a time
};

}  // namespace kiosk
