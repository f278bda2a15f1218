#include "ui_gate.h"

#include <condition_variable>
#include <mutex>

#include "platform/ui/app.h"
#include "platform/ui/messages.h"

namespace ui = platform::ui;

struct CUiGate::State {
    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;
    int running = 0;  // works begun on the UI thread and not ended
};

namespace {
void Quietly(const std::function<void()>& f) {
    if (!f) return;
    try {
        f();
    } catch (...) {
    }
}
}  // namespace

CUiGate::CUiGate() : state_(std::make_shared<State>()) {}

bool CUiGate::Run(const std::function<void()>& work, const std::function<void()>& meanwhile) {
    const std::shared_ptr<State> s = state_;
    if (ui::IsUiThread()) {  // waiting here would hold the thread that runs `work`
        {
            std::lock_guard<std::mutex> hold(s->lock);
            if (s->closed) return false;
            ++s->running;
        }
        Quietly(meanwhile);
        Quietly(work);
        std::lock_guard<std::mutex> hold(s->lock);
        --s->running;
        return true;
    }
    // One hand-over: begun and ended under the lock, so that a close either
    // comes before it begins (and it never runs) or waits for nothing.
    struct Handover {
        bool begun = false, ended = false;
    };
    auto h = std::make_shared<Handover>();
    {
        std::lock_guard<std::mutex> hold(s->lock);
        if (s->closed) return false;
    }
    // `work` is the caller's: touched only once begun, and the caller then
    // waits for its end.
    ui::RunOnUiThread([s, h, &work] {
        {
            std::lock_guard<std::mutex> hold(s->lock);
            if (s->closed) return;
            h->begun = true;
            ++s->running;
        }
        Quietly(work);
        std::lock_guard<std::mutex> hold(s->lock);
        --s->running;
        h->ended = true;
        s->changed.notify_all();
    });
    Quietly(meanwhile);
    std::unique_lock<std::mutex> hold(s->lock);
    s->changed.wait(hold, [&] { return h->ended || (s->closed && !h->begun); });
    return h->ended;
}

bool CUiGate::Close() {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->closed = true;
    state_->changed.notify_all();
    return state_->running == 0;
}
