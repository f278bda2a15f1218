#include "base/hint_box.h"

#include <memory>
#include <mutex>

#include "base/debug_out.h"

namespace {

using Handler = std::function<void(const std::string&, HintKind)>;

std::mutex& handlerLock() {
    static std::mutex& lock = *new std::mutex;
    return lock;
}

std::shared_ptr<Handler>& installed() {
    static std::shared_ptr<Handler>& h = *new std::shared_ptr<Handler>;
    return h;
}

}  // namespace

void ShowHintBox(const std::string& text, HintKind kind) {
    std::shared_ptr<Handler> h;
    {
        std::lock_guard<std::mutex> hold(handlerLock());
        h = installed();
    }
    if (h)
        (*h)(text, kind);
    else
        DebugOutLine(text);
}

void SetHintBoxHandler(std::function<void(const std::string& text, HintKind kind)> handler) {
    std::lock_guard<std::mutex> hold(handlerLock());
    if (handler)
        installed() = std::make_shared<Handler>(std::move(handler));
    else
        installed().reset();
}
