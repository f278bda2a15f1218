#pragma once

// Steps run inside whichever modal loop is up over a host window, for tests
// that open a plug-in's modal window: each step waits for its window (the
// predicate on the top modal window), acts, and hands on to the next. What is
// still open at the end is closed with `closeCommand` (or IDCANCEL).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window.h"

namespace plughost {

// The modal window that runs now over `host`: its last pop-up, and its own.
inline platform::ui::Window* TopModal(platform::ui::Hwnd host) {
    platform::ui::Hwnd top = host;
    for (platform::ui::Hwnd next = platform::ui::GetLastActivePopup(top); next && next != top;
         next = platform::ui::GetLastActivePopup(top))
        top = next;
    return top == host ? nullptr : platform::ui::FromHandle(top);
}

struct Step {
    std::function<bool(platform::ui::Window&)> ready;
    std::function<void(platform::ui::Window&)> act;
};

class ModalScript {
public:
    ModalScript(platform::ui::Hwnd host, std::vector<Step> steps, int closeCommand = 0)
        : host_(host), steps_(std::move(steps)), close_(closeCommand) {
        thread_ = std::thread([this] { Run(); });
    }
    // Returns once the steps are done and the windows closed; the caller's
    // modal run (started before) keeps the UI thread going meanwhile.
    void Wait() {
        while (!finished_) platform::ui::PumpMessagesFor(std::chrono::milliseconds(5));
        if (thread_.joinable()) thread_.join();
    }
    ~ModalScript() { Wait(); }

private:
    void Run() {
        using namespace platform::ui;
        for (auto& step : steps_) {
            bool done = false;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!done && std::chrono::steady_clock::now() < end) {
                RunOnUiThreadAndWait([&] {
                    Window* top = TopModal(host_);
                    if (top && step.ready(*top)) {
                        step.act(*top);
                        done = true;
                    }
                });
                if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!done) {
                ADD_FAILURE() << "a step's window never came";
                break;
            }
        }
        for (int i = 0; i < 20; ++i) {
            bool open = false;
            RunOnUiThreadAndWait([&] {
                if (Window* top = TopModal(host_)) {
                    open = true;
                    const bool own = close_ && top->GetDlgItem(close_);
                    top->SendMessage(WM_COMMAND, own ? WParam(close_) : WParam(IDCANCEL), 0);
                }
            });
            if (!open) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        finished_ = true;
    }
    platform::ui::Hwnd host_;
    std::vector<Step> steps_;
    int close_;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace plughost
