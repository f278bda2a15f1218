#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/export.h"

namespace platform {

// Whether the machine has a working network connection (the original's
// connection-state query): an interface other than the loopback that is up,
// running and has an address.
PLATFORM_API bool NetworkConnected();

// The hardware address of the first network adapter other than the loopback
// (lowest interface index with a non-zero address); nothing without one.
PLATFORM_API std::optional<std::array<std::uint8_t, 6>> FirstAdapterAddress();

}  // namespace platform
