#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace padlink::detail {

// The few device calls the serial port class needs, over a termios descriptor.
// COM n is the device named by SUITE_COM<n> (empty: no such port), else
// /dev/ttyS<n-1>.
class ComDevice {
public:
    ComDevice();
    ~ComDevice();
    ComDevice(const ComDevice&) = delete;
    ComDevice& operator=(const ComDevice&) = delete;

    bool open(int com, int baud, char parity, int dataBits, int stopBits);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    void purge();
    // Non-blocking; bytes read/written, 0 when nothing now, -1 on error.
    long readSome(std::uint8_t* out, std::size_t n);
    long writeSome(const std::uint8_t* data, std::size_t n);

    // Waits up to timeoutMs for received bytes or a wake(); returns what happened.
    struct Events {
        bool readable = false;
        bool woken = false;
        bool hangup = false;
    };
    Events wait(int timeoutMs, bool wantWrite = false);
    bool waitWritable(int timeoutMs);
    void wake();

    static std::string devicePath(int com, bool* mapped);

private:
    int fd_ = -1;
    int wakeFd_ = -1;
};

}  // namespace padlink::detail
