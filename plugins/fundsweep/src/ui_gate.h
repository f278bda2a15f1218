#pragma once

#include <functional>
#include <memory>

// How the collection's thread hands work to the UI thread while the window
// may go: once the window is going the gate refuses, so that the window's end
// can wait for the thread without the thread waiting for it.
class CUiGate {
public:
    CUiGate();

    // Runs `work` on the UI thread and `meanwhile` on this one; returns once
    // both have ended. False, with `work` not run, when the gate closed first.
    // What either throws is dropped, as RunOnUiThreadAndWait drops it.
    bool Run(const std::function<void()>& work, const std::function<void()>& meanwhile = nullptr);
    // UI thread: refuses every work not begun, now and later. False when a
    // work runs below on this thread's stack (a modal loop of it is where the
    // window went): the caller must not wait for the thread then.
    bool Close();

private:
    struct State;
    std::shared_ptr<State> state_;  // shared with the work still queued
};
