#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <istream>
#include <optional>

#include "platform/export.h"

namespace platform {

// Which account is behind a loopback peer, as the kernel's socket tables
// (/proc/net/tcp, udp and their IPv6 twins) give it. Loopback sockets carry no
// credentials, but the tables name the owner of every socket.

// The owner of the other end of the loopback TCP connection `fd`; nullopt when
// that end is not found (not a local peer, or already gone).
PLATFORM_API std::optional<uid_t> LoopbackPeerOwner(int fd);

// The owner of the UDP socket a datagram came from (`from` as recvfrom gave
// it): the socket bound to that port, on that address or on any. Nullopt when
// none is found (the sender already closed it) or when sockets of different
// accounts share the port, so that nobody can pass for another.
PLATFORM_API std::optional<uid_t> DatagramSenderOwner(const sockaddr_storage& from);
// The same over one table's text (`six`: the IPv6 layout).
PLATFORM_API std::optional<uid_t> DatagramSenderOwnerIn(std::istream& table, bool six,
                                                        const sockaddr_storage& from);

}  // namespace platform
