#pragma once

#include <cstdint>

#include "platform/export.h"

namespace platform {

// The file and folder syncs (fsync) this process's layer has made so far: the
// registry's flushes. Benchmarks report it per unit of work.
PLATFORM_API std::uint64_t FileSyncCount();

namespace reg {
// Makes every registry change this process has made durable now (the layer
// does so by itself shortly after a burst of writes and when the process ends).
PLATFORM_API void FlushKeys();
}  // namespace reg

}  // namespace platform
