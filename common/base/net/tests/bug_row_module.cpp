// Test helper: a library with the diagnostic rows compiled in, as a plug-in
// has them. BugRowsLogAtUnload(dir) makes its unload log a row and wait for it,
// so its row writer first stores while the loader is unloading the library.
#include <string>

#include "base/host_context.h"
#include "base/request_head.h"

namespace {

struct LogAtUnload {
    ~LogAtUnload() {
        LogBugInfo("unl", "lev", "");
        FlushBugInfo();
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void BugRowsLogAtUnload(const char* dir) {
    static HostContext host;
    host.m_strAppDir = dir;
    g_pubdata = &host;
    static LogAtUnload atUnload;
}
