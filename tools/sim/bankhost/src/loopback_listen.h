#pragma once
// A listening TCP socket on 127.0.0.1 or another loopback address (port 0:
// any free one; 0 in bound when it could not bind), shared by the hosts of this kit.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace sim {

inline int ListenLoopback(std::uint16_t port, std::uint16_t& bound, const char* address = nullptr) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (address) inet_pton(AF_INET, address, &a.sin_addr);
    a.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        bound = 0;
        return fd;
    }
    ::listen(fd, 8);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    bound = ntohs(a.sin_port);
    return fd;
}

}  // namespace sim
