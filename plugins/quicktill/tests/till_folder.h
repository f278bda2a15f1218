#pragma once

#include <string>

#include "base/host_context.h"
#include "testkit/temp_dir.h"

// A program folder for the quick cashier outside the test host: client.db
// with the amount goods, the window's flags file, the entry panel's picture
// and the T+0 picture, a profile of its own, and a host context on it.
struct TillFolder {
    testkit::TempDir dir{"quicktill"};
    HostContext ctx;
    TillFolder();
};
