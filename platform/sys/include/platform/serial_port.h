#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

#include "platform/export.h"

namespace platform {

enum class [[nodiscard]] SerialError {
    Ok = 0,
    BadPort,      // number outside 1..255, or the device is not a terminal
    NotFound,     // no device for the number
    Busy,         // another process (or object) has the port open
    BadSettings,  // baud rate, parity, bits or stop bits not supported
    NotOpen,
    Timeout,      // fewer bytes than asked for went out or came in
    IoError,      // the device failed or went away
    Closed,       // the port was closed while the call waited
    BadArgument,  // missing buffer, absurd size
};

PLATFORM_API const char* SerialErrorText(SerialError e);

struct SerialSettings {
    int baud = 9600;
    char parity = 'N';  // N, E, O, M (mark), S (space)
    int dataBits = 8;   // 5..8
    int stopBits = 1;   // 1 or 2
};

// One serial port, opened exclusively by its COM number: COM n is the device in
// the environment variable SUITE_COM<n> (set but empty: no such port), else
// /dev/ttyS<n-1>. Raw bytes, no
// line discipline, RTS on. Received bytes go either to Read or to the handler of
// the monitor thread. Close may be called from any thread, also while another
// thread reads, writes or monitors.
class PLATFORM_API SerialPort {
public:
    using Received = std::function<void(const std::uint8_t* data, std::size_t size)>;
    using Failed = std::function<void(SerialError)>;
    static constexpr std::size_t kMaxTransfer = 16 * 1024 * 1024;

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // The device path of COM `number`; empty for a number outside 1..255 or
    // one mapped to nothing.
    static std::string DevicePath(int number);

    SerialError Open(int number, const SerialSettings& settings = {});
    SerialError OpenDevice(const std::string& path, const SerialSettings& settings = {});
    SerialError Configure(const SerialSettings& settings);
    // Stops the monitor thread, wakes waiting calls and closes the device.
    void Close();
    bool isOpen() const;
    const std::string& devicePath() const { return path_; }

    // Writes all bytes, continuing after partial writes, within `timeout`.
    // `written` (when given) tells how many went out.
    SerialError Write(const void* data, std::size_t size, std::chrono::milliseconds timeout,
                      std::size_t* written = nullptr);
    // Reads until `size` bytes are in or `timeout` has passed (Timeout, with
    // `got` telling how many came). Not while the monitor thread runs.
    SerialError Read(void* data, std::size_t size, std::size_t& got, std::chrono::milliseconds timeout);
    // Drops whatever is queued in both directions.
    SerialError Purge();
    // Bytes received and not read yet.
    std::size_t Waiting() const;

    // A thread that hands every received burst to `received`; `failed` hears
    // once when the device fails or hangs up, and the thread ends.
    SerialError StartMonitor(Received received, Failed failed = {});
    void StopMonitor();
    bool monitoring() const { return !stopMonitor_; }

private:
    enum class Ready { Yes, TimedOut, Woken, Failed };
    Ready WaitFor(short events, std::chrono::steady_clock::time_point deadline, bool forever) const;
    void MonitorLoop(Received received, Failed failed);
    void CloseLocked();

    mutable std::shared_mutex io_;  // shared by calls that use the device, exclusive to close it
    std::mutex writeMutex_;
    std::mutex controlMutex_;       // Open, Close, StartMonitor, StopMonitor
    int fd_ = -1;
    int wake_ = -1;                 // eventfd, signalled (and left so) when closing
    int monitorWake_ = -1;          // eventfd, signalled to stop the monitor thread
    std::atomic<bool> closeFromMonitor_{false};
    std::atomic<bool> closing_{false};
    std::atomic<bool> stopMonitor_{true};  // false from StartMonitor until the monitor is told or ends
    std::string path_;
    std::thread monitor_;
};

}  // namespace platform
