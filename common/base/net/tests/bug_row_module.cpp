// Test helper: a library with the diagnostic rows compiled in, as a plug-in
// has them. BugRowsLogAtUnload(dir) makes its unload log a row and wait for it,
// so its row writer first stores while the loader is unloading the library;
// BugRowsLogNow(dir) logs and stores a row at once.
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

HostContext& Host(const char* dir) {
    static HostContext host;
    host.m_strAppDir = dir;
    g_pubdata = &host;
    return host;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void BugRowsLogAtUnload(const char* dir) {
    Host(dir);
    static LogAtUnload atUnload;
}

extern "C" __attribute__((visibility("default"))) void BugRowsLogNow(const char* dir) {
    Host(dir);
    LogBugInfo("now", "lev", "");
    FlushBugInfo();
}
