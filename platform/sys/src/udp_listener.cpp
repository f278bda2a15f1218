#include "platform/udp_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/loopback_owner.h"

namespace platform {

UdpListener::UdpListener() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

UdpListener::~UdpListener() {
    if (fd_ >= 0) ::close(fd_);
    if (wake_ >= 0) ::close(wake_);
}

NetError UdpListener::Bind(std::uint16_t port) {
    if (wake_ < 0) return NetError::IoError;
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return NetError::IoError;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd_);
        fd_ = -1;
        return errno == EADDRINUSE ? NetError::Refused : NetError::IoError;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    return NetError::Ok;
}

NetError UdpListener::Receive(void* data, std::size_t size, std::size_t& got, bool* ownAccount) {
    got = 0;
    if (ownAccount) *ownAccount = false;
    if (fd_ < 0) return NetError::NotConnected;
    if (!data && size) return NetError::BadArgument;
    for (;;) {
        pollfd p[2] = {{wake_, POLLIN, 0}, {fd_, POLLIN, 0}};
        const int r = ::poll(p, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return NetError::IoError;
        if (p[0].revents) return NetError::Closed;
        if (!(p[1].revents & POLLIN)) return NetError::IoError;
        sockaddr_storage from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n = ::recvfrom(fd_, data, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return NetError::IoError;
        got = std::size_t(n);
        if (ownAccount) *ownAccount = DatagramSenderOwner(from) == ::geteuid();
        return NetError::Ok;
    }
}

void UdpListener::Stop() {
    if (wake_ < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

}  // namespace platform
