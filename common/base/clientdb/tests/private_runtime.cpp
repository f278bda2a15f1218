// Each test program gets a runtime folder of its own, so that its "buginfo" is
// shared with the helper processes it starts but not with other tests that run
// at the same time.


#include "testkit/private_runtime.h"

namespace {

testkit::PrivateRuntime g_runtime{"clientdb-run"};

}  // namespace
