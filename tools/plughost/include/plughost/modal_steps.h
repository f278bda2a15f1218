#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/ui/types.h"

namespace platform::ui {
class Window;
}

// Steps run inside whichever modal loop a plug-in has up over the host
// window: each waits for its window (the predicate on the topmost modal
// window), acts on it on the UI thread and hands on to the next. When the
// steps are done (or one never came, a test failure), whatever is still
// open gets WM_COMMAND `closeId` when it has that control, else IDCANCEL, so
// that the plug-in's call returns. A modal dialog that stays open through its
// closes fails the test with its title and class, and its loop is ended.
struct ModalStep {
    std::function<bool(platform::ui::Window&)> ready;
    std::function<void(platform::ui::Window&)> act;
};

class ModalSteps {
public:
    ModalSteps(platform::ui::Hwnd host, std::vector<ModalStep> steps, unsigned closeId = 2);
    // Keeps the UI thread's loop going until the steps are done.
    ~ModalSteps();
    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;

    // The topmost modal window over `host`, or null.
    static platform::ui::Window* TopModal(platform::ui::Hwnd host);

private:
    void Run();
    void CloseWhatIsOpen();
    platform::ui::Hwnd host_;
    std::vector<ModalStep> steps_;
    unsigned closeId_;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};
