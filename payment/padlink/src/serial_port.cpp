#include "padlink/serial_port.h"

#include <cstring>

#include <chrono>
#include "padlink/plain_frame.h"
#include "padlink/tag_frame.h"
#include "padlink/timing.h"

namespace padlink {

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort() {
    dev_.Close();
}

bool CSerialPort::isOpen() const {
    return dev_.isOpen();
}

int CSerialPort::InitPort(void*, int portNumber, int baud, char parity, int dataBits, int stopBits, unsigned,
                          int) {
    // Reopening stops and joins the old monitor first (Close does), never
    // suspending a thread that might hold the lock.
    dev_.Close();
    port_ = portNumber;
    platform::SerialSettings st;
    st.baud = baud;
    st.parity = parity;
    st.dataBits = dataBits;
    st.stopBits = stopBits;
    if (dev_.Open(portNumber, st) != platform::SerialError::Ok) return 0;
    (void)dev_.Purge();
    std::lock_guard<std::mutex> g(lock_);
    rxCount_ = 0;
    overrun_ = false;
    return 1;
}

int CSerialPort::StartMonitoring() {
    if (dev_.monitoring()) return 1;
    return dev_.StartMonitor([this](const std::uint8_t* d, std::size_t n) { received(d, n); }) ==
                   platform::SerialError::Ok
               ? 1
               : 0;
}

int CSerialPort::ClosePort() {
    dev_.Close();
    {
        std::lock_guard<std::mutex> g(lock_);
        rxCount_ = 0;
    }
    SleepMs(800);
    return 0;
}

int CSerialPort::WriteToPort(const std::uint8_t* bytes, int count) {
    // Device queue first, then what the monitor already took: no stale reply survives.
    (void)dev_.Purge();
    {
        std::lock_guard<std::mutex> g(lock_);
        rxCount_ = 0;
    }
    if (count < 0 || (count > 0 && !bytes) || static_cast<std::size_t>(count) > kBufferSize) return -1;
    if (count == 0) return 0;
    // All bytes or the time-out: 1 s and 2 ms a byte, far above 9600 baud's 1 ms.
    const auto limit = std::chrono::milliseconds(1000 + 2 * count);
    std::size_t written = 0;
    if (dev_.Write(bytes, static_cast<std::size_t>(count), limit, &written) != platform::SerialError::Ok)
        return -1;
    return static_cast<int>(written);
}

template <class Scan>
int CSerialPort::takeFrame(std::uint8_t* out, int capacity, Scan scan) {
    if (!out || capacity <= 0) return 0;
    std::lock_guard<std::mutex> g(lock_);
    const std::size_t limit = std::min<std::size_t>(kBufferSize, static_cast<std::size_t>(capacity));
    const auto r = scan(ByteView{rx_.data(), rxCount_}, limit);
    if (r.first == 0) return 0;
    if (r.first < 0) {
        rxCount_ = 0;  // a length the buffers cannot hold: the rest is noise too
        return -1;
    }
    const std::size_t n = static_cast<std::size_t>(r.first);
    std::memcpy(out, rx_.data(), n);
    std::memmove(rx_.data(), rx_.data() + n, rxCount_ - n);
    rxCount_ -= n;
    return static_cast<int>(n);
}

int CSerialPort::GetFrame(std::uint8_t* out, int capacity) {
    return takeFrame(out, capacity, [](ByteView b, std::size_t limit) {
        const FrameScan s = scanPlainFrame(b, limit);
        if (s.state == FrameState::Complete) return std::pair<long, int>(static_cast<long>(s.size), 0);
        if (s.state == FrameState::Oversize) return std::pair<long, int>(-1, 0);
        return std::pair<long, int>(0, 0);
    });
}

int CSerialPort::GetLandiFrame(std::uint8_t* out, int capacity) {
    return takeFrame(out, capacity, [](ByteView b, std::size_t limit) {
        const LandiScan s = scanLandiFrame(b, limit);
        if (s.state == LandiState::Complete) return std::pair<long, int>(static_cast<long>(s.size), 0);
        if (s.state == LandiState::Oversize) return std::pair<long, int>(-1, 0);
        return std::pair<long, int>(0, 0);
    });
}

bool CSerialPort::frameAtFront(FrameKind kind) const {
    const ByteView b{rx_.data(), rxCount_};
    // What the getters take or drop: a whole frame, or a front that never becomes one.
    if (kind == FrameKind::Landi) {
        const LandiState st = scanLandiFrame(b, kBufferSize).state;
        return st == LandiState::Complete || st == LandiState::Oversize;
    }
    const FrameState st = scanPlainFrame(b, kBufferSize).state;
    return st == FrameState::Complete || st == FrameState::Oversize;
}

bool CSerialPort::WaitForFrame(FrameKind kind, std::uint32_t ms) {
    std::unique_lock<std::mutex> g(lock_);
    return arrived_.wait_for(g, std::chrono::milliseconds(ms), [&] { return frameAtFront(kind); });
}

void CSerialPort::received(const std::uint8_t* data, std::size_t n) {
    {
        std::lock_guard<std::mutex> g(lock_);
        const std::size_t keep = std::min(kBufferSize - rxCount_, n);
        std::memcpy(rx_.data() + rxCount_, data, keep);
        rxCount_ += keep;
        if (keep < n) overrun_ = true;  // the excess is dropped, never written past the buffer
    }
    arrived_.notify_all();
}

}  // namespace padlink
