#include "com_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace padlink::detail {

namespace {
speed_t speedFor(int baud) {
    switch (baud) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return B9600;
    }
}
}  // namespace

ComDevice::ComDevice() { wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

ComDevice::~ComDevice() {
    close();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::string ComDevice::devicePath(int com, bool* mapped) {
    const std::string var = "SUITE_COM" + std::to_string(com);
    if (const char* v = std::getenv(var.c_str())) {
        if (mapped) *mapped = true;
        return v;
    }
    if (mapped) *mapped = false;
    return "/dev/ttyS" + std::to_string(com - 1);
}

bool ComDevice::open(int com, int baud, char parity, int dataBits, int stopBits) {
    close();
    if (com < 1 || com > 255) return false;
    const std::string path = devicePath(com, nullptr);
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // Opened without sharing: a second opener of the same device is refused.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !isatty(fd)) {
        ::close(fd);
        return false;
    }
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        cfsetispeed(&t, speedFor(baud));
        cfsetospeed(&t, speedFor(baud));
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
        t.c_cflag |= dataBits == 7 ? CS7 : (dataBits == 6 ? CS6 : (dataBits == 5 ? CS5 : CS8));
        if (parity == 'E' || parity == 'e') t.c_cflag |= PARENB;
        if (parity == 'O' || parity == 'o') t.c_cflag |= PARENB | PARODD;
        if (stopBits == 2) t.c_cflag |= CSTOPB;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        (void)tcsetattr(fd, TCSANOW, &t);  // a failing set-up step does not stop the open
    }
    int rts = TIOCM_RTS;
    (void)ioctl(fd, TIOCMBIS, &rts);  // not every device has modem lines
    fd_ = fd;
    purge();
    return true;
}

void ComDevice::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void ComDevice::purge() {
    if (fd_ >= 0) (void)tcflush(fd_, TCIOFLUSH);
}

long ComDevice::readSome(std::uint8_t* out, std::size_t n) {
    if (fd_ < 0) return -1;
    const ssize_t r = ::read(fd_, out, n);
    if (r < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    return static_cast<long>(r);
}

long ComDevice::writeSome(const std::uint8_t* data, std::size_t n) {
    if (fd_ < 0) return -1;
    const ssize_t r = ::write(fd_, data, n);
    if (r < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    return static_cast<long>(r);
}

ComDevice::Events ComDevice::wait(int timeoutMs, bool wantWrite) {
    Events ev;
    pollfd p[2] = {{wakeFd_, POLLIN, 0}, {fd_, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}};
    const int n = ::poll(p, fd_ >= 0 ? 2 : 1, timeoutMs);
    if (n <= 0) return ev;
    if (p[0].revents & POLLIN) {
        std::uint64_t v;
        (void)!::read(wakeFd_, &v, sizeof v);
        ev.woken = true;
    }
    if (fd_ >= 0) {
        ev.readable = (p[1].revents & POLLIN) != 0;
        ev.hangup = (p[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }
    return ev;
}

bool ComDevice::waitWritable(int timeoutMs) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLOUT, 0};
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLOUT);
}

void ComDevice::wake() {
    const std::uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
}

}  // namespace padlink::detail
