#pragma once

// The relay's own blocking serial port: every read and write waits until it
// is done or its time-out has passed. Always 8 data bits, no parity, one stop bit.

#include <cstddef>
#include <memory>
#include <string>

namespace platform {
class SerialPort;
}

namespace termfleet {

class CSerialPort {
public:
    CSerialPort(int port, int baud);
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // 1 opened and configured (both directions purged), 0 failed.
    int OpenComm();
    void CloseComm();
    bool isOpen() const;
    // Reads up to `count` bytes, waiting `seconds` s plus 1 ms a byte; writes
    // a NUL after them (buf holds count + 1). The count read, 0 on failure.
    int ReadComm(int seconds, int count, char* buf);
    // Bytes written, 0 on failure. Waits 12 s plus 1 ms a byte at most.
    int WriteComm(const void* data, int count);
    // A failure closes the port.
    bool ApplyLineSettings();

    int port() const { return port_; }
    int baud() const { return baud_; }

private:
    int port_;
    int baud_;
    char parity_ = 'N';
    char dataBits_ = 8;
    std::unique_ptr<platform::SerialPort> handle_;
};

}  // namespace termfleet
