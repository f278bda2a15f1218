#pragma once

#include <cstdint>

namespace benchsyncs {

// SQLite file syncs (through a counting VFS, made the default on the first
// call: call it before the stores are opened) plus the platform layer's own.
std::uint64_t Syncs();

}  // namespace benchsyncs
