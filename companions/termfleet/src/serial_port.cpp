#include "termfleet/serial_port.h"

#include <chrono>

#include "platform/serial_port.h"

namespace termfleet {

CSerialPort::CSerialPort(int port, int baud) : port_(port), baud_(baud) {}

CSerialPort::~CSerialPort() { CloseComm(); }

int CSerialPort::OpenComm() {
    CloseComm();
    auto p = std::make_unique<platform::SerialPort>();
    platform::SerialSettings s;
    s.baud = baud_;
    if (p->Open(port_, s) != platform::SerialError::Ok) return 0;
    (void)p->Purge();
    handle_ = std::move(p);
    if (!ApplyLineSettings()) return 0;
    return 1;
}

void CSerialPort::CloseComm() {
    if (handle_) handle_->Close();
    handle_.reset();
}

bool CSerialPort::isOpen() const { return handle_ && handle_->isOpen(); }

bool CSerialPort::ApplyLineSettings() {
    if (!handle_) return false;
    platform::SerialSettings s;  // 8 data bits, no parity, one stop bit, whatever the fields hold
    s.baud = baud_;
    if (handle_->Configure(s) != platform::SerialError::Ok) {
        CloseComm();
        return false;
    }
    return true;
}

int CSerialPort::ReadComm(int seconds, int count, char* buf) {
    if (!buf || count <= 0) return 0;
    buf[0] = '\0';
    if (!handle_) return 0;
    std::size_t got = 0;
    const auto wait = std::chrono::milliseconds(seconds * 1000 + count);
    const auto e = handle_->Read(buf, static_cast<std::size_t>(count), got, wait);
    if (e != platform::SerialError::Ok && e != platform::SerialError::Timeout) got = 0;
    buf[got] = '\0';
    return static_cast<int>(got);
}

int CSerialPort::WriteComm(const void* data, int count) {
    if (!handle_ || !data || count <= 0) return 0;
    std::size_t written = 0;
    const auto e = handle_->Write(data, static_cast<std::size_t>(count), std::chrono::milliseconds(12000 + count),
                                  &written);
    return e == platform::SerialError::Ok ? static_cast<int>(written) : 0;
}

}  // namespace termfleet
