#include "plughost/modal_steps.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window.h"

using namespace platform::ui;

ModalSteps::ModalSteps(Hwnd host, std::vector<ModalStep> steps, unsigned closeId)
    : host_(host), steps_(std::move(steps)), closeId_(closeId) {
    thread_ = std::thread([this] { Run(); });
}

ModalSteps::~ModalSteps() {
    while (!finished_) PumpMessagesFor(std::chrono::milliseconds(5));
    thread_.join();
}

Window* ModalSteps::TopModal(Hwnd host) {
    Hwnd top = host;
    for (Hwnd next = GetLastActivePopup(top); next && next != top; next = GetLastActivePopup(top)) top = next;
    return top == host ? nullptr : FromHandle(top);
}

void ModalSteps::Run() {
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
                // The window's own close button where it has one, else Esc.
                const bool own = closeId_ != IDCANCEL && top->GetDlgItem(int(closeId_));
                top->SendMessage(WM_COMMAND, own ? closeId_ : unsigned(IDCANCEL), 0);
            }
        });
        if (!open) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    finished_ = true;
}
