#pragma once

#include <string>

#include "testkit/temp_dir.h"

namespace testkit {

// A runtime folder of the test program's own (XDG_RUNTIME_DIR: the named locks,
// single-instance marks and window channels), for the object's life: shared
// with the processes the program starts, never with programs running beside it.
struct PrivateRuntime {
    explicit PrivateRuntime(const std::string& prefix) : dir(prefix), env("XDG_RUNTIME_DIR", dir.str()) {}
    TempDir dir;
    ScopedEnv env;
};

}  // namespace testkit
