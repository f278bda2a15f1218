// The test program's own runtime folder: the named objects it meets (the
// store's "buginfo" lock, single-instance marks, window channels) are shared
// with the programs it starts, never with suites running beside it, whose
// holder of the store lock would stall a read here for the lock's minute.

#include "testkit/private_runtime.h"

namespace {

testkit::PrivateRuntime g_runtime{"mainwnd-run"};

}  // namespace
