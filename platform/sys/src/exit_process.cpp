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
using Hooks = std::vector<std::pair<int, std::function<void()>>>;
Hooks& hooks() {
    static auto* h = new Hooks;  // never destroyed: used at exit
    return *h;
}
int lastId = 0;
}  // namespace

int AtProcessExit(std::function<void()> hook) {
    std::lock_guard<std::mutex> hold(hookLock());
    hooks().emplace_back(++lastId, std::move(hook));
    return lastId;
}

void RemoveProcessExitHook(int id) {
    std::lock_guard<std::mutex> hold(hookLock());
    auto& h = hooks();
    for (auto it = h.begin(); it != h.end(); ++it)
        if (it->first == id) {
            h.erase(it);
            return;
        }
}

void ExitProcess(int status) {
    Hooks run;
    {
        std::lock_guard<std::mutex> hold(hookLock());
        run.swap(hooks());
    }
    for (auto it = run.rbegin(); it != run.rend(); ++it) {
        try {
            it->second();
        } catch (...) {
        }
    }
    std::fflush(nullptr);
    ::_exit(status);
}

}  // namespace platform
