#pragma once

#include <string>

#include "platform/export.h"

namespace platform {

// A text that names the system's current boot: the same for every process
// until the machine starts again (after a power cut too); empty when unknown.
PLATFORM_API std::string BootId();

}  // namespace platform
