#pragma once

#include <filesystem>

#include "platform/export.h"

namespace platform {

// A store file that holds keys: made (empty) with mode 0600 when missing, so
// that it never exists readable by others, and set back to 0600 with the
// journal, WAL and shared-memory files beside it. False when the store cannot
// be made or its mode not set (a store of another user, a link).
PLATFORM_API bool KeepStoreOwnerOnly(const std::filesystem::path& store);

}  // namespace platform
