#pragma once

#include <optional>
#include <string>

#include "platform/export.h"

namespace platform {

// The first IPv4 address that the machine's host name resolves to, in dotted
// form (the original's gethostname + gethostbyname); nothing when the name has
// no IPv4 address.
PLATFORM_API std::optional<std::string> HostNameFirstIpv4();

}  // namespace platform
