// Each test program gets a runtime folder of its own, so that its "buginfo" is
// shared with the helper processes it starts but not with other tests that run
// at the same time.


#include "testkit/temp_dir.h"

namespace {

struct PrivateRuntime {
    testkit::TempDir dir{"clientdb-run"};
    testkit::ScopedEnv env{"XDG_RUNTIME_DIR", dir.str()};
} g_runtime;

}  // namespace
