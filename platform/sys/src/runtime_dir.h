#pragma once

// Internal: where the layer keeps the files behind named objects, and the
// advisory locks over them.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// A private folder of the user for named objects (mode 0700, owned by the user):
// $XDG_RUNTIME_DIR/merchant-suite, else /tmp/merchant-suite-<uid>. Empty when
// it cannot be made or is not safely ours.
std::string RuntimeDir();

// The name of an object as a file name: the "Global\" and "Local\" prefixes
// dropped, bytes other than letters, digits, '_', '-' and '.' as %XX. Nothing
// for an empty or overlong name.
std::optional<std::string> EncodeObjectName(std::string_view name);

// Open-file-description locks: owned by one open of the file (not by the
// process), so two opens in one process contend like two processes, and the
// kernel drops them when the holder dies.
enum class LockKind { Read, Write, Unlock };
// true when set; false with errno (EAGAIN when another holds it and !wait).
bool OfdLock(int fd, LockKind kind, off_t start, off_t len, bool wait);

}  // namespace platform::detail
