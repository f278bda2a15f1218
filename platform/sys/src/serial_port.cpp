#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The port whose monitor loop runs on this thread. Set by the thread itself, so
// a handler knows it is the monitor even before StartMonitor has stored the
// thread object (bytes queued before the start arrive at once).
thread_local const SerialPort* tMonitorOf = nullptr;

struct BaudRow {
    int baud;
    speed_t code;
};
constexpr BaudRow kBauds[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SetRaw(int fd, const SerialSettings& s) {
    const BaudRow* row = nullptr;
    for (const auto& r : kBauds)
        if (r.baud == s.baud) row = &r;
    if (!row || s.dataBits < 5 || s.dataBits > 8 || (s.stopBits != 1 && s.stopBits != 2)) return false;
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= s.dataBits == 5 ? CS5 : s.dataBits == 6 ? CS6 : s.dataBits == 7 ? CS7 : CS8;
    switch (s.parity) {
        case 'N': case 'n': break;
        case 'E': case 'e': t.c_cflag |= PARENB; break;
        case 'O': case 'o': t.c_cflag |= PARENB | PARODD; break;
        case 'M': case 'm': t.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case 'S': case 's': t.c_cflag |= PARENB | CMSPAR; break;
        default: return false;
    }
    if (s.stopBits == 2) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, row->code) != 0 || cfsetospeed(&t, row->code) != 0) return false;
    if (tcsetattr(fd, TCSANOW, &t) != 0) return false;
    // RTS on, as the terminals expect; a device without modem lines (a
    // pseudo-terminal) refuses, which does not matter.
    int rts = TIOCM_RTS;
    (void)ioctl(fd, TIOCMBIS, &rts);
    return true;
}

void Signal(int efd) {
    std::uint64_t one = 1;
    ssize_t n = write(efd, &one, sizeof one);
    (void)n;
}

void Drain(int efd) {
    std::uint64_t v = 0;
    ssize_t n = read(efd, &v, sizeof v);
    (void)n;
}

}  // namespace

const char* SerialErrorText(SerialError e) {
    switch (e) {
        case SerialError::Ok: return "ok";
        case SerialError::BadPort: return "no such serial port";
        case SerialError::NotFound: return "serial device not found";
        case SerialError::Busy: return "serial port in use";
        case SerialError::BadSettings: return "serial settings not supported";
        case SerialError::NotOpen: return "serial port not open";
        case SerialError::Timeout: return "serial transfer timed out";
        case SerialError::IoError: return "serial device failed";
        case SerialError::Closed: return "serial port closed";
        case SerialError::BadArgument: return "bad argument";
    }
    return "unknown";
}

std::string SerialPort::DevicePath(int number) {
    if (number < 1 || number > 255) return {};
    const std::string var = "SUITE_COM" + std::to_string(number);
    // Set but empty: the port does not exist (tests keep scans off real ports).
    if (const char* dev = std::getenv(var.c_str())) return dev;
    return "/dev/ttyS" + std::to_string(number - 1);
}

SerialPort::~SerialPort() { Close(); }

SerialError SerialPort::Open(int number, const SerialSettings& settings) {
    if (number < 1 || number > 255) return SerialError::BadPort;
    const std::string path = DevicePath(number);
    if (path.empty()) return SerialError::NotFound;
    return OpenDevice(path, settings);
}

SerialError SerialPort::OpenDevice(const std::string& path, const SerialSettings& settings) {
    // The receive handler cannot reopen: its own thread would have to end first.
    if (tMonitorOf == this) return SerialError::Busy;
    Close();
    if (path.empty() || path.find('\0') != std::string::npos) return SerialError::NotFound;
    std::lock_guard<std::mutex> control(controlMutex_);
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
            case ENOENT:
            case ENXIO:
            case ENODEV: return SerialError::NotFound;
            case EBUSY: return SerialError::Busy;
            default: return SerialError::IoError;
        }
    }
    if (!isatty(fd)) {
        close(fd);
        return SerialError::BadPort;
    }
    // Exclusive like the original's open without sharing: the lock keeps our
    // own processes apart (also as root), TIOCEXCL everybody else.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return SerialError::Busy;
    }
    (void)ioctl(fd, TIOCEXCL);
    if (!SetRaw(fd, settings)) {
        close(fd);
        return SerialError::BadSettings;
    }
    tcflush(fd, TCIOFLUSH);
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    int monitorWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0 || monitorWake < 0) {
        if (wake >= 0) close(wake);
        if (monitorWake >= 0) close(monitorWake);
        close(fd);
        return SerialError::IoError;
    }
    std::unique_lock<std::shared_mutex> lk(io_);
    fd_ = fd;
    wake_ = wake;
    monitorWake_ = monitorWake;
    path_ = path;
    closing_ = false;
    closeFromMonitor_ = false;
    return SerialError::Ok;
}

SerialError SerialPort::Configure(const SerialSettings& settings) {
    std::shared_lock<std::shared_mutex> lk(io_);
    if (fd_ < 0 || closing_) return SerialError::NotOpen;
    return SetRaw(fd_, settings) ? SerialError::Ok : SerialError::BadSettings;
}

bool SerialPort::isOpen() const {
    std::shared_lock<std::shared_mutex> lk(io_);
    return fd_ >= 0 && !closing_;
}

void SerialPort::CloseLocked() {
    if (fd_ >= 0) close(fd_);
    if (wake_ >= 0) close(wake_);
    if (monitorWake_ >= 0) close(monitorWake_);
    fd_ = wake_ = monitorWake_ = -1;
    closing_ = false;
}

void SerialPort::Close() {
    if (tMonitorOf == this) {
        // From the receive handler: the monitor thread closes when it returns.
        std::shared_lock<std::shared_mutex> lk(io_);
        if (fd_ < 0) return;
        // Told to end now: nobody may see the port closed yet still monitored.
        stopMonitor_ = true;
        closing_ = true;
        closeFromMonitor_ = true;
        Signal(wake_);
        return;
    }
    std::lock_guard<std::mutex> control(controlMutex_);
    {
        std::shared_lock<std::shared_mutex> lk(io_);
        if (fd_ >= 0) {
            closing_ = true;
            Signal(wake_);  // left signalled: every wait on the device ends
        }
    }
    if (monitor_.joinable()) monitor_.join();
    std::unique_lock<std::shared_mutex> lk(io_);
    CloseLocked();
}

SerialPort::Ready SerialPort::WaitFor(short events, Clock::time_point deadline, bool forever) const {
    for (;;) {
        int ms = -1;
        if (!forever) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left < 0) left = 0;
            ms = static_cast<int>(std::min<long long>(left, 1 << 30));
        }
        pollfd p[2] = {{fd_, events, 0}, {wake_, POLLIN, 0}};
        int r = poll(p, 2, ms);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return Ready::Failed;
        if (p[1].revents) return Ready::Woken;
        if (p[0].revents & events) return Ready::Yes;
        if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return Ready::Failed;
        if (r == 0) return Ready::TimedOut;
    }
}

SerialError SerialPort::Write(const void* data, std::size_t size, std::chrono::milliseconds timeout,
                              std::size_t* written) {
    if (written) *written = 0;
    if ((!data && size) || size > kMaxTransfer) return SerialError::BadArgument;
    std::shared_lock<std::shared_mutex> lk(io_);
    if (fd_ < 0 || closing_) return SerialError::NotOpen;
    std::lock_guard<std::mutex> one(writeMutex_);
    const bool forever = timeout < std::chrono::milliseconds::zero();
    const auto deadline = Clock::now() + timeout;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    SerialError result = SerialError::Ok;
    while (done < size) {
        ssize_t n = write(fd_, bytes + done, size - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            result = SerialError::IoError;
            break;
        }
        Ready r = WaitFor(POLLOUT, deadline, forever);
        if (r == Ready::Yes) continue;
        result = r == Ready::TimedOut ? SerialError::Timeout : r == Ready::Woken ? SerialError::Closed : SerialError::IoError;
        break;
    }
    if (written) *written = done;
    return result;
}

SerialError SerialPort::Read(void* data, std::size_t size, std::size_t& got, std::chrono::milliseconds timeout) {
    got = 0;
    if ((!data && size) || size > kMaxTransfer) return SerialError::BadArgument;
    std::shared_lock<std::shared_mutex> lk(io_);
    if (fd_ < 0 || closing_) return SerialError::NotOpen;
    const bool forever = timeout < std::chrono::milliseconds::zero();
    const auto deadline = Clock::now() + timeout;
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (got < size) {
        ssize_t n = read(fd_, bytes + got, size - got);
        if (n > 0) {
            got += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // With VMIN 0 an empty queue reads as 0 bytes; a hang-up shows in poll.
        if (n < 0 && errno != EAGAIN) return SerialError::IoError;
        Ready r = WaitFor(POLLIN, deadline, forever);
        if (r == Ready::Yes) continue;
        return r == Ready::TimedOut ? SerialError::Timeout : r == Ready::Woken ? SerialError::Closed : SerialError::IoError;
    }
    return SerialError::Ok;
}

SerialError SerialPort::Purge() {
    std::shared_lock<std::shared_mutex> lk(io_);
    if (fd_ < 0 || closing_) return SerialError::NotOpen;
    return tcflush(fd_, TCIOFLUSH) == 0 ? SerialError::Ok : SerialError::IoError;
}

std::size_t SerialPort::Waiting() const {
    std::shared_lock<std::shared_mutex> lk(io_);
    int n = 0;
    if (fd_ < 0 || ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return 0;
    return std::size_t(n);
}

SerialError SerialPort::StartMonitor(Received received, Failed failed) {
    if (!received) return SerialError::BadArgument;
    if (tMonitorOf == this) return SerialError::Busy;  // its own thread would have to end first
    std::lock_guard<std::mutex> control(controlMutex_);
    {
        std::shared_lock<std::shared_mutex> lk(io_);
        if (fd_ < 0 || closing_) return SerialError::NotOpen;
        if (monitor_.joinable() && !stopMonitor_) return SerialError::Busy;
    }
    if (monitor_.joinable()) monitor_.join();
    Drain(monitorWake_);
    stopMonitor_ = false;
    monitor_ = std::thread(&SerialPort::MonitorLoop, this, std::move(received), std::move(failed));
    return SerialError::Ok;
}

void SerialPort::StopMonitor() {
    if (tMonitorOf == this) {
        stopMonitor_ = true;
        std::shared_lock<std::shared_mutex> lk(io_);
        if (monitorWake_ >= 0) Signal(monitorWake_);
        return;
    }
    std::lock_guard<std::mutex> control(controlMutex_);
    if (!monitor_.joinable()) return;
    {
        std::shared_lock<std::shared_mutex> lk(io_);
        stopMonitor_ = true;
        if (monitorWake_ >= 0) Signal(monitorWake_);
    }
    monitor_.join();
}

void SerialPort::MonitorLoop(Received received, Failed failed) {
    tMonitorOf = this;
    std::vector<std::uint8_t> buf(4096);
    SerialError failure = SerialError::Ok;
    {
        std::shared_lock<std::shared_mutex> lk(io_);
        while (!stopMonitor_ && !closing_) {
            pollfd p[3] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}, {monitorWake_, POLLIN, 0}};
            int r = poll(p, 3, -1);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 || p[1].revents || p[2].revents) break;
            if (!(p[0].revents & POLLIN)) {
                failure = SerialError::IoError;  // hang-up or error without data
                break;
            }
            ssize_t n = read(fd_, buf.data(), buf.size());
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n == 0 && !(p[0].revents & (POLLHUP | POLLERR))) continue;
            if (n <= 0) {
                failure = SerialError::IoError;
                break;
            }
            // Close on another thread joins this one, so the handler may use the
            // port (Write, Purge, Close) but must not wait for that thread.
            received(buf.data(), std::size_t(n));
        }
    }
    stopMonitor_ = true;
    if (failure != SerialError::Ok && !closing_ && failed) failed(failure);
    if (closeFromMonitor_) {
        std::unique_lock<std::shared_mutex> lk(io_);
        CloseLocked();
        closeFromMonitor_ = false;
    }
}

}  // namespace platform
