#include "platform/exit_process.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {

namespace {
std::mutex& hookLock() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<std::function<void()>>& hooks() {
    static auto* h = new std::vector<std::function<void()>>;  // never destroyed: used at exit
    return *h;
}
}  // namespace

void AtProcessExit(std::function<void()> hook) {
    std::lock_guard<std::mutex> hold(hookLock());
    hooks().push_back(std::move(hook));
}

void ExitProcess(int status) {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard<std::mutex> hold(hookLock());
        run.swap(hooks());
    }
    for (auto it = run.rbegin(); it != run.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
        }
    }
    std::fflush(nullptr);
    ::_exit(status);
}

}  // namespace platform
