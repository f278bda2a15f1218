/*
 * Gives TCP and UDP calls with time-outs on top of non-blocking sockets: a transfer tries the
 * system call first and, when it would block, waits in poll and tries again. A caller's time-out
 * becomes a steady-clock deadline once per call, so retries do not stretch it, and a negative one
 * waits without limit. Each object owns one descriptor in fd_, with -1 for none, and Close may be
 * repeated. TCP transfers need a successful Connect first; UDP can receive after Bind or after a
 * SendTo that made the socket.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// A reset and a broken pipe both become Closed, the same result Receive gives for an orderly end
// of the stream.
NetError FromErrno(int e) {
    switch (e) {
        case ECONNREFUSED: return NetError::Refused;
        case ENETUNREACH:
        case EHOSTUNREACH: return NetError::Unreachable;
        case ETIMEDOUT: return NetError::Timeout;
        case ECONNRESET:
        case EPIPE: return NetError::Closed;
        default: return NetError::IoError;
    }
}

// A passed deadline gives 0, not a negative number, which poll would take as "no limit". Less than
// one millisecond also rounds down to 0, and the cap keeps the cast to int in range.
int MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Waits for `events`; a negative time-out waits without limit.
NetError WaitFd(int fd, short events, Clock::time_point deadline, bool forever) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The time left is worked out again each round: a 500 ms wait interrupted by a signal
        // after 200 ms goes on for about 300 ms.
        int r = poll(&p, 1, forever ? -1 : MsLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return FromErrno(errno);
        if (r == 0) return NetError::Timeout;
        return NetError::Ok;  // errors show in the next call on the socket
    }
}

struct AddrInfoFree {
    void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

// Looks up IPv4 and IPv6 addresses and hands the list to `out`, which frees it. A name with an
// embedded NUL is refused because c_str() would end there and a different, shorter name would be
// looked up.
NetError Resolve(const std::string& host, std::uint16_t port, int type, std::unique_ptr<addrinfo, AddrInfoFree>& out) {
    if (host.empty() || host.find('\0') != std::string::npos) return NetError::BadAddress;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = type;
    addrinfo* res = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || !res) return NetError::BadAddress;
    out.reset(res);
    return NetError::Ok;
}

}  // namespace

const char* NetErrorText(NetError e) {
    switch (e) {
        case NetError::Ok: return "ok";
        case NetError::BadAddress: return "bad address";
        case NetError::Refused: return "connection refused";
        case NetError::Unreachable: return "host unreachable";
        case NetError::Timeout: return "timed out";
        case NetError::Closed: return "connection closed by the peer";
        case NetError::NotConnected: return "not connected";
        case NetError::IoError: return "network error";
        case NetError::BadArgument: return "bad argument";
    }
    return "unknown";
}

TcpClient::~TcpClient() { Close(); }
// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
TcpClient::TcpClient(TcpClient&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
TcpClient& TcpClient::operator=(TcpClient&& other) noexcept {
    // Without this check a self-assignment would close the connection it is meant to keep.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void TcpClient::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

// Tries the resolved addresses in order and keeps the first that connects. Any earlier connection
// is closed first, even if this call then fails. The deadline is set after the name lookup and is
// shared by all addresses.
NetError TcpClient::Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout) {
    Close();
    sysError_ = 0;
    if (port == 0) return NetError::BadAddress;
    std::unique_ptr<addrinfo, AddrInfoFree> list;
    if (NetError e = Resolve(host, port, SOCK_STREAM, list); e != NetError::Ok) return e;
    const bool forever = timeout < std::chrono::milliseconds::zero();
    const auto deadline = Clock::now() + timeout;
    NetError last = NetError::Refused;
    int lastErrno = ECONNREFUSED;
    for (addrinfo* a = list.get(); a; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastErrno = errno;
            last = FromErrno(errno);
            continue;
        }
        int r = connect(fd, a->ai_addr, a->ai_addrlen);
        // A non-blocking connect normally reports EINPROGRESS and finishes in the background; the
        // socket turns writable when the attempt ends.
        if (r != 0 && errno == EINPROGRESS) {
            last = WaitFd(fd, POLLOUT, deadline, forever);
            if (last == NetError::Ok) {
                int err = 0;
                socklen_t len = sizeof err;
                // Writable means finished, not connected: SO_ERROR holds the outcome, 0 for
                // success or an errno value such as ECONNREFUSED.
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                r = err == 0 ? 0 : -1;
                if (err) last = FromErrno(err), lastErrno = err;
            } else {
                r = -1;
                lastErrno = last == NetError::Timeout ? ETIMEDOUT : errno;
            }
        } else if (r != 0) {
            lastErrno = errno;
            last = FromErrno(errno);
        }
        if (r == 0) {
            int one = 1;
            // Small writes go out at once instead of being held back to be joined with later ones.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            fd_ = fd;
            return NetError::Ok;
        }
        close(fd);
        // With the shared deadline used up, the remaining addresses would have no time left.
        if (last == NetError::Timeout) break;
    }
    sysError_ = lastErrno;
    return last;
}

// Returns Ok only once the kernel has taken every byte: if it takes 600 of 1000, the next round
// sends 400 from offset 600. After an error, part of the data may already be on its way, and the
// count is not reported.
NetError TcpClient::Send(const void* data, std::size_t size, std::chrono::milliseconds timeout) {
    if (fd_ < 0) return NetError::NotConnected;
    if ((!data && size) || size > kMaxTransfer) return NetError::BadArgument;
    const bool forever = timeout < std::chrono::milliseconds::zero();
    const auto deadline = Clock::now() + timeout;
    const char* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        // MSG_NOSIGNAL: a closed peer is an error code, not SIGPIPE.
        ssize_t n = send(fd_, p + done, size - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return FromErrno(errno);
        if (NetError e = WaitFd(fd_, POLLOUT, deadline, forever); e != NetError::Ok) return e;
    }
    return NetError::Ok;
}

// Returns as soon as some bytes are there, so `got` may be less than `size`; ReceiveAll builds on
// this to fill a buffer.
NetError TcpClient::Receive(void* data, std::size_t size, std::size_t& got, std::chrono::milliseconds timeout) {
    got = 0;
    if (fd_ < 0) return NetError::NotConnected;
    if (!data || size == 0 || size > kMaxTransfer) return NetError::BadArgument;
    const bool forever = timeout < std::chrono::milliseconds::zero();
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        ssize_t n = recv(fd_, data, size, 0);
        if (n > 0) {
            got = std::size_t(n);
            return NetError::Ok;
        }
        // A size of 0 was refused above, so 0 here can only mean that the peer ended its stream.
        if (n == 0) return NetError::Closed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return FromErrno(errno);
        // Nothing to wait for: the read just made was the look.
        if (timeout == std::chrono::milliseconds::zero()) return NetError::Timeout;
        if (NetError e = WaitFd(fd_, POLLIN, deadline, forever); e != NetError::Ok) return e;
    }
}

// Ok also comes back when the peer has closed or the socket has an error, since poll wakes for
// those too; the next Receive tells which.
NetError TcpClient::WaitReadable(std::chrono::milliseconds timeout) {
    if (fd_ < 0) return NetError::NotConnected;
    const bool forever = timeout < std::chrono::milliseconds::zero();
    return WaitFd(fd_, POLLIN, Clock::now() + timeout, forever);
}

NetError TcpClient::ReceiveAll(void* data, std::size_t size, std::chrono::milliseconds timeout) {
    if (fd_ < 0) return NetError::NotConnected;
    if ((!data && size) || size > kMaxTransfer) return NetError::BadArgument;
    const bool forever = timeout < std::chrono::milliseconds::zero();
    const auto deadline = Clock::now() + timeout;
    auto* p = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        std::size_t got = 0;
        // Each Receive gets only the time that remains. At 0 it still takes bytes that have
        // already arrived before it reports Timeout.
        auto left = forever ? timeout : std::chrono::milliseconds(MsLeft(deadline));
        if (NetError e = Receive(p + done, size - done, got, left); e != NetError::Ok) return e;
        done += got;
    }
    return NetError::Ok;
}

UdpSocket::~UdpSocket() { Close(); }

void UdpSocket::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    port_ = 0;
}

// Binds to the IPv4 loopback address, so only programs on this machine can reach the socket.
NetError UdpSocket::Bind(std::uint16_t port) {
    Close();
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return FromErrno(errno);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // The error is worked out before Close, which may change errno.
        NetError e = errno == EADDRINUSE || errno == EACCES ? NetError::BadAddress : FromErrno(errno);
        Close();
        return e;
    }
    socklen_t len = sizeof a;
    // For port 0 the kernel picks a free port; reading the address back puts the real number in
    // port_.
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    return NetError::Ok;
}

NetError UdpSocket::SendTo(const std::string& host, std::uint16_t port, const void* data, std::size_t size) {
    if ((!data && size) || size > kMaxDatagram) return NetError::BadArgument;
    if (port == 0) return NetError::BadAddress;
    std::unique_ptr<addrinfo, AddrInfoFree> list;
    if (NetError e = Resolve(host, port, SOCK_DGRAM, list); e != NetError::Ok) return e;
    addrinfo* target = nullptr;
    // The socket is IPv4, so an IPv6 result that comes first in the list is passed over.
    for (addrinfo* a = list.get(); a && !target; a = a->ai_next)
        if (a->ai_family == AF_INET) target = a;
    if (!target) return NetError::BadAddress;
    // Sending works without Bind: the kernel then assigns a local port at the first send, and
    // port_ is not updated.
    if (fd_ < 0) {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return FromErrno(errno);
    }
    for (;;) {
        ssize_t n = sendto(fd_, data, size, MSG_NOSIGNAL, target->ai_addr, target->ai_addrlen);
        if (n >= 0) return NetError::Ok;
        if (errno == EINTR) continue;
        if (errno == EAGAIN && WaitFd(fd_, POLLOUT, Clock::now() + std::chrono::seconds(1), false) == NetError::Ok)
            continue;
        return FromErrno(errno);
    }
}

NetError UdpSocket::Receive(void* data, std::size_t size, std::size_t& got, std::chrono::milliseconds timeout) {
    got = 0;
    if (fd_ < 0) return NetError::NotConnected;
    if (!data || size == 0) return NetError::BadArgument;
    const bool forever = timeout < std::chrono::milliseconds::zero();
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // MSG_TRUNC returns the datagram's full length even if it did not fit: 1500 bytes read
        // into a 512-byte buffer give n = 1500 and got = 512, and the rest is dropped. An empty
        // datagram is Ok with got = 0, not a closed connection.
        ssize_t n = recv(fd_, data, size, MSG_TRUNC);
        if (n >= 0) {
            got = std::min(std::size_t(n), size);
            return NetError::Ok;
        }
        if (errno == EINTR) continue;
        // A refused earlier send shows up here; it is not this datagram's error.
        if (errno == ECONNREFUSED) continue;
        if (errno != EAGAIN) return FromErrno(errno);
        if (NetError e = WaitFd(fd_, POLLIN, deadline, forever); e != NetError::Ok) return e;
    }
}

}  // namespace platform
