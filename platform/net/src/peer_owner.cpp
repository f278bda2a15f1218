#include "peer_owner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace platform::net {

namespace {

// One end of a connection as the tables print it: the address in 32-bit words
// as stored (network order read natively), the port in host order.
struct End {
    std::uint32_t words[4] = {};
    unsigned port = 0;
};

// "0100007F:1F90" (tcp) or 32 hex digits and a port (tcp6); an IPv4 address
// read from tcp6 is taken in its mapped form.
bool ParseEnd(const std::string& text, End& e, bool six) {
    const auto colon = text.find(':');
    const std::size_t digits = six ? 32 : 8;
    if (colon != digits) return false;
    for (std::size_t w = 0; w < digits / 8; ++w)
        if (std::sscanf(text.substr(w * 8, 8).c_str(), "%8x", &e.words[six ? w : 3]) != 1) return false;
    if (!six) e.words[2] = htonl(0xFFFF);
    return std::sscanf(text.c_str() + colon + 1, "%4x", &e.port) == 1;
}

End FromAddress(const sockaddr_storage& a) {
    End e;
    if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        e.words[2] = htonl(0xFFFF);
        e.words[3] = v4.sin_addr.s_addr;
        e.port = ntohs(v4.sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        for (int w = 0; w < 4; ++w)
            e.words[w] = std::uint32_t(v6.sin6_addr.s6_addr[w * 4]) | std::uint32_t(v6.sin6_addr.s6_addr[w * 4 + 1]) << 8 |
                         std::uint32_t(v6.sin6_addr.s6_addr[w * 4 + 2]) << 16 |
                         std::uint32_t(v6.sin6_addr.s6_addr[w * 4 + 3]) << 24;
        e.port = ntohs(v6.sin6_port);
    }
    return e;
}

bool Same(const End& a, const End& b) {
    for (int w = 0; w < 4; ++w)
        if (a.words[w] != b.words[w]) return false;
    return a.port == b.port;
}

// The owner of the socket whose local end is `peer` and remote end `self`.
std::optional<uid_t> FindIn(const char* table, bool six, const End& peer, const End& self) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits;
        unsigned long uid = 0;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
        End l, r;
        if (ParseEnd(local, l, six) && ParseEnd(remote, r, six) && Same(l, peer) && Same(r, self))
            return static_cast<uid_t>(uid);
    }
    return std::nullopt;
}

}  // namespace

std::optional<uid_t> LoopbackPeerOwner(int fd) {
    sockaddr_storage peer{}, self{};
    socklen_t n = sizeof peer, m = sizeof self;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &n) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &m) != 0)
        return std::nullopt;
    const End p = FromAddress(peer), s = FromAddress(self);
    if (auto uid = FindIn("/proc/net/tcp", false, p, s)) return uid;
    return FindIn("/proc/net/tcp6", true, p, s);
}

}  // namespace platform::net
