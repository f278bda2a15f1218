#include "platform/loopback_owner.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace platform {

namespace {

// One end of a connection as the tables print it: the address in 32-bit words
// as stored (network order read natively), the port in host order.
struct End {
    std::uint32_t words[4] = {};
    unsigned port = 0;
};

// "0100007F:1F90" (tcp, udp) or 32 hex digits and a port (tcp6, udp6); an IPv4
// address read from a v4 table is taken in its mapped form.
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
            e.words[w] = std::uint32_t(v6.sin6_addr.s6_addr[w * 4]) |
                         std::uint32_t(v6.sin6_addr.s6_addr[w * 4 + 1]) << 8 |
                         std::uint32_t(v6.sin6_addr.s6_addr[w * 4 + 2]) << 16 |
                         std::uint32_t(v6.sin6_addr.s6_addr[w * 4 + 3]) << 24;
        e.port = ntohs(v6.sin6_port);
    }
    return e;
}

bool SameAddress(const End& a, const End& b) {
    for (int w = 0; w < 4; ++w)
        if (a.words[w] != b.words[w]) return false;
    return true;
}

bool Same(const End& a, const End& b) {
    return SameAddress(a, b) && a.port == b.port;
}

// 0.0.0.0 (mapped, from a v4 table) or ::: bound to every address.
bool AnyAddress(const End& e) {
    return e.words[0] == 0 && e.words[1] == 0 && (e.words[2] == 0 || e.words[2] == htonl(0xFFFF)) &&
           e.words[3] == 0;
}

// What the rows a test accepts say of their owners.
struct Owners {
    std::optional<uid_t> uid;
    bool mixed = false;
    void Add(uid_t u) {
        if (uid && *uid != u) mixed = true;
        uid = u;
    }
    std::optional<uid_t> One() const { return mixed ? std::nullopt : uid; }
};

// Calls `row` with the local end, remote end and owner of each row of a table.
void ForEachRow(std::istream& in, bool six, const std::function<void(const End&, const End&, uid_t)>& row) {
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits;
        unsigned long uid = 0;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
        End l, r;
        if (ParseEnd(local, l, six) && ParseEnd(remote, r, six)) row(l, r, static_cast<uid_t>(uid));
    }
}

void CollectSenders(std::istream& in, bool six, const End& from, Owners& owners) {
    ForEachRow(in, six, [&](const End& local, const End&, uid_t uid) {
        if (local.port == from.port && (SameAddress(local, from) || AnyAddress(local))) owners.Add(uid);
    });
}

}  // namespace

std::optional<uid_t> LoopbackPeerOwner(int fd) {
    sockaddr_storage peer{}, self{};
    socklen_t n = sizeof peer, m = sizeof self;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &n) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &m) != 0)
        return std::nullopt;
    const End p = FromAddress(peer), s = FromAddress(self);
    for (const bool six : {false, true}) {
        std::ifstream in(six ? "/proc/net/tcp6" : "/proc/net/tcp");
        Owners owners;
        ForEachRow(in, six, [&](const End& local, const End& remote, uid_t uid) {
            if (!owners.uid && Same(local, p) && Same(remote, s)) owners.Add(uid);
        });
        if (owners.uid) return owners.uid;
    }
    return std::nullopt;
}

std::optional<uid_t> DatagramSenderOwnerIn(std::istream& table, bool six, const sockaddr_storage& from) {
    Owners owners;
    CollectSenders(table, six, FromAddress(from), owners);
    return owners.One();
}

std::optional<uid_t> DatagramSenderOwner(const sockaddr_storage& from) {
    const End e = FromAddress(from);
    Owners owners;
    for (const bool six : {false, true}) {
        std::ifstream in(six ? "/proc/net/udp6" : "/proc/net/udp");
        CollectSenders(in, six, e, owners);
    }
    return owners.One();
}

}  // namespace platform
