/*
 * Implements events that threads set, clear and wait for, singly or several at once. Wait, Take
 * and WaitAny all end in WaitOn, which puts a waiter on the list of every event it watches and
 * sleeps until Set notifies it or the time runs out. The flags and lists are touched under one
 * global lock, which a sleeping waiter gives up.
 */
#include "platform/event.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

// One lock for all events keeps a wait on several events free of lock-order
// questions; each waiter has its own condition so a Set wakes only its waiters.
std::mutex& EventsLock() {
    // Never destroyed, so events still work while static objects are being torn down.
    static auto* m = new std::mutex;
    return *m;
}

struct Waiter {
    std::condition_variable cv;
};

}  // namespace

struct Event::State {
    bool manual = true;
    bool set = false;
    std::vector<Waiter*> waiters;
};

Event::Event(Reset kind, bool initiallySet) : state_(std::make_shared<State>()) {
    state_->manual = kind == Reset::Manual;
    state_->set = initiallySet;
}

Event::~Event() = default;

void Event::Set() {
    std::lock_guard<std::mutex> lk(EventsLock());
    state_->set = true;
    // Everyone is woken, even for an automatic event: the first to regain the lock clears the
    // flag, and the others find it unset and sleep again.
    for (Waiter* w : state_->waiters) w->cv.notify_one();
}

void Event::Clear() {
    std::lock_guard<std::mutex> lk(EventsLock());
    state_->set = false;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> lk(EventsLock());
    return state_->set;
}

WaitResult Event::Wait(std::chrono::milliseconds timeout) {
    Event* self = this;
    return WaitAny({self}, timeout) ? WaitResult::Signaled : WaitResult::Timeout;
}

// Unlike Wait, this clears a manual event as well.
WaitResult Event::Take(std::chrono::milliseconds timeout) {
    Event* self = this;
    return WaitOn({self}, timeout, true) ? WaitResult::Signaled : WaitResult::Timeout;
}

std::size_t Event::Waiting() const {
    std::lock_guard<std::mutex> lk(EventsLock());
    return state_->waiters.size();
}

std::optional<std::size_t> WaitAny(const std::vector<Event*>& events, std::chrono::milliseconds timeout) {
    return Event::WaitOn(events, timeout, false);
}

std::optional<std::size_t> Event::WaitOn(const std::vector<Event*>& events, std::chrono::milliseconds timeout,
                                         bool clearAny) {
    // An empty list or a null entry returns at once, even with no time limit, and looks like a
    // time-out to the caller.
    if (events.empty() || std::find(events.begin(), events.end(), nullptr) != events.end()) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::max(timeout, std::chrono::milliseconds::zero());
    std::unique_lock<std::mutex> lk(EventsLock());
    auto firstSet = [&]() -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i]->state_->set) return i;
        return std::nullopt;
    };
    std::optional<std::size_t> hit = firstSet();
    if (!hit && timeout != std::chrono::milliseconds::zero()) {
        Waiter w;
        for (Event* e : events) e->state_->waiters.push_back(&w);
        for (;;) {
            // Checked again after each wake-up, which may be spurious or come after another thread
            // took the event.
            hit = firstSet();
            if (hit) break;
            if (timeout < std::chrono::milliseconds::zero()) {
                w.cv.wait(lk);
            } else if (w.cv.wait_until(lk, deadline) == std::cv_status::timeout) {
                // A Set may have slipped in between the time-out and regaining the lock.
                hit = firstSet();
                break;
            }
        }
        for (Event* e : events) {
            auto& ws = e->state_->waiters;
            // The lists point to a local object, so it must be off them before returning; remove
            // also handles an event listed twice. The events themselves must outlive the wait.
            ws.erase(std::remove(ws.begin(), ws.end(), &w), ws.end());
        }
    }
    // Only the lowest set index is consumed: with events 0 and 1 both set, 0 is returned and 1
    // stays set.
    if (hit && (clearAny || !events[*hit]->state_->manual)) events[*hit]->state_->set = false;
    return hit;
}

}  // namespace platform
