#include "kiosk/device_link.h"

#include <cstring>

#include "platform/serial_port.h"

namespace kiosk {

int ComNumberOf(const char* path) {
    if (!path) return 0;
    const char* p = std::strncmp(path, "\\\\.\\", 4) == 0 ? path + 4 : path;
    if (std::strncmp(p, "COM", 3) != 0) return 0;
    p += 3;
    int n = 0;
    for (int digits = 0; *p; ++p, ++digits) {
        if (*p < '0' || *p > '9' || digits == 3) return 0;
        n = n * 10 + (*p - '0');
    }
    return n >= 1 && n <= 255 ? n : 0;
}

DeviceLink::DeviceLink() = default;

DeviceLink::~DeviceLink() {
    close();
}

bool DeviceLink::open(int com, int baud) {
    close();
    auto port = std::make_unique<platform::SerialPort>();
    platform::SerialSettings s;
    s.baud = baud;
    if (port->Open(com, s) != platform::SerialError::Ok) return false;
    {
        std::lock_guard<std::mutex> g(m_);
        replies_.clear();
        events_.clear();
        decoder_ = FrameDecoder();
    }
    if (port->StartMonitor([this](const std::uint8_t* d, std::size_t n) { onBytes(d, n); }) !=
        platform::SerialError::Ok)
        return false;
    port_ = std::move(port);
    return true;
}

void DeviceLink::close() {
    if (port_) port_->Close();  // joins the monitor before the buffers go
    port_.reset();
    cv_.notify_all();
}

bool DeviceLink::isOpen() const {
    return port_ && port_->isOpen();
}

void DeviceLink::onBytes(const std::uint8_t* d, std::size_t n) {
    std::lock_guard<std::mutex> g(m_);
    Frame f;
    for (std::size_t i = 0; i < n; ++i) {
        if (!decoder_.feed(d[i], f)) continue;
        if (f.cmd == kKeyEvent)
            events_.push_back(std::move(f));
        else if (replies_.size() < 16)
            replies_.push_back(std::move(f));
        f = Frame();
    }
    cv_.notify_all();
}

bool DeviceLink::send(std::uint8_t cmd, const Bytes& data) {
    if (!port_) return false;
    const Bytes f = EncodeFrame(cmd, data);
    return !f.empty() && port_->Write(f.data(), f.size(), std::chrono::milliseconds(1000)) == platform::SerialError::Ok;
}

std::optional<Frame> DeviceLink::request(std::uint8_t cmd, const Bytes& data, std::chrono::milliseconds timeout) {
    std::lock_guard<std::mutex> one(requestLock_);
    {
        std::lock_guard<std::mutex> g(m_);
        replies_.clear();  // a late reply of an earlier request is not this one's
    }
    if (!send(cmd, data)) return std::nullopt;
    std::unique_lock<std::mutex> g(m_);
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        while (!replies_.empty()) {
            Frame f = std::move(replies_.front());
            replies_.pop_front();
            if (f.cmd == (cmd | kReplyBit) && !f.data.empty()) return f;
        }
        if (!port_ || cv_.wait_until(g, until) == std::cv_status::timeout) {
            if (replies_.empty()) return std::nullopt;
        }
    }
}

std::optional<Frame> DeviceLink::nextEvent(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> g(m_);
    if (!cv_.wait_for(g, timeout, [this] { return !events_.empty(); })) return std::nullopt;
    Frame f = std::move(events_.front());
    events_.pop_front();
    return f;
}

void DeviceLink::dropEvents() {
    std::lock_guard<std::mutex> g(m_);
    events_.clear();
}

}  // namespace kiosk
