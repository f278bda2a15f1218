#include "padlink/serial_port.h"

#include <cstring>

#include "com_device.h"
#include "padlink/plain_frame.h"
#include "padlink/tag_frame.h"
#include "padlink/timing.h"

namespace padlink {

CSerialPort::CSerialPort() : dev_(std::make_unique<detail::ComDevice>()) {}

CSerialPort::~CSerialPort() {
    stopMonitor();
    std::lock_guard<std::mutex> g(lock_);
    dev_->close();
}

bool CSerialPort::isOpen() const {
    std::lock_guard<std::mutex> g(lock_);
    return dev_->isOpen();
}

int CSerialPort::InitPort(void*, int portNumber, int baud, char parity, int dataBits, int stopBits, unsigned,
                          int) {
    // Reopening: the old monitor stops and is joined first, never suspended
    // while it might hold the lock.
    stopMonitor();
    std::lock_guard<std::mutex> g(lock_);
    port_ = portNumber;
    dev_->close();
    if (!dev_->open(portNumber, baud, parity, dataBits, stopBits)) return 0;
    dev_->purge();
    rxCount_ = txCount_ = 0;
    overrun_ = false;
    return 1;
}

int CSerialPort::StartMonitoring() {
    if (alive_.load() || monitor_.joinable()) return 1;
    stop_ = false;
    try {
        monitor_ = std::thread(&CSerialPort::commThread, this);
    } catch (...) {
        return 0;
    }
    return 1;
}

void CSerialPort::stopMonitor() {
    if (!monitor_.joinable()) return;
    stop_ = true;
    dev_->wake();
    monitor_.join();
}

int CSerialPort::ClosePort() {
    stopMonitor();
    {
        std::lock_guard<std::mutex> g(lock_);
        dev_->close();
        rxCount_ = txCount_ = 0;
    }
    SleepMs(800);
    return 0;
}

int CSerialPort::WriteToPort(const std::uint8_t* bytes, int count) {
    {
        std::lock_guard<std::mutex> g(lock_);
        rxCount_ = 0;
        dev_->purge();
        if (count < 0 || (count > 0 && !bytes) ||
            txCount_ + static_cast<std::size_t>(count) > kBufferSize) {
            return -1;
        }
        if (count > 0) std::memcpy(tx_.data() + txCount_, bytes, static_cast<std::size_t>(count));
        txCount_ += static_cast<std::size_t>(count);
    }
    writeRequest_ = true;
    dev_->wake();
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<int>(txCount_);
}

template <class Scan>
int CSerialPort::takeFrame(std::uint8_t* out, int capacity, Scan scan) {
    if (!out || capacity <= 0 || dataReady_.load() == 0) return 0;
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

void CSerialPort::commThread() {
    alive_ = true;
    {
        std::lock_guard<std::mutex> g(lock_);
        dev_->purge();
    }
    while (!stop_.load()) {
        const auto ev = dev_->wait(500);
        if (stop_.load()) break;
        if (writeRequest_.exchange(false)) writeQueued();
        if (ev.readable) readBurst();
        if (ev.hangup && !ev.readable) SleepMs(20);  // peer gone: do not spin
    }
    alive_ = false;
}

void CSerialPort::readBurst() {
    dataReady_ = 0;
    std::uint8_t chunk[256];
    for (;;) {
        long n;
        {
            std::lock_guard<std::mutex> g(lock_);
            n = dev_->readSome(chunk, sizeof chunk);
            if (n > 0) {
                const std::size_t room = kBufferSize - rxCount_;
                const std::size_t keep = std::min(room, static_cast<std::size_t>(n));
                std::memcpy(rx_.data() + rxCount_, chunk, keep);
                rxCount_ += keep;
                if (keep < static_cast<std::size_t>(n)) overrun_ = true;  // excess dropped
            }
        }
        if (n <= 0) break;
    }
    dataReady_ = 1;
}

void CSerialPort::writeQueued() {
    std::array<std::uint8_t, kBufferSize> out;
    std::size_t n;
    {
        std::lock_guard<std::mutex> g(lock_);
        n = txCount_;
        std::memcpy(out.data(), tx_.data(), n);
    }
    // Loop until every byte is out or the write time-out (1 s plus 2 ms a byte) passes.
    const std::uint32_t t0 = TickCount();
    const std::uint32_t limit = 1000 + 2 * static_cast<std::uint32_t>(n);
    std::size_t sent = 0;
    while (sent < n && !stop_.load()) {
        long w;
        {
            std::lock_guard<std::mutex> g(lock_);
            w = dev_->writeSome(out.data() + sent, n - sent);
        }
        if (w < 0) break;
        sent += static_cast<std::size_t>(w);
        if (sent < n) {
            if (TickCount() - t0 > limit) break;
            (void)dev_->waitWritable(50);
        }
    }
    std::lock_guard<std::mutex> g(lock_);
    // Bytes queued meanwhile stay behind the ones not sent.
    const std::size_t done = std::min(sent, txCount_);
    std::memmove(tx_.data(), tx_.data() + done, txCount_ - done);
    txCount_ -= done;
    if (sent < n) txCount_ = 0;  // a port that will not take them: give up on this request
}

}  // namespace padlink
