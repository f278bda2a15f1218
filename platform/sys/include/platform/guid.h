#pragma once

#include <cstdint>

#include "platform/export.h"

namespace platform {

// A GUID with the original's fields (CoCreateGuid), random (version 4).
struct Guid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

// False only when the system's random source fails.
PLATFORM_API bool NewGuid(Guid& out);

}  // namespace platform
