#pragma once

#include <optional>
#include <sys/types.h>

namespace platform::net {

// The account that owns the other end of the loopback TCP connection `fd`, as
// the kernel's socket tables (/proc/net/tcp and tcp6) give it; nullopt when
// the other end is not found there (not a local peer, or already gone).
std::optional<uid_t> LoopbackPeerOwner(int fd);

}  // namespace platform::net
