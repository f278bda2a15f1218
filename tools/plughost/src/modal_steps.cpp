#include "plughost/modal_steps.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/text.h"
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
    CloseWhatIsOpen();
    finished_ = true;
}

namespace {

// The closes each open window gets, one every 10 ms, as a user would press Esc.
constexpr int kCloses = 20;
// A modal dialog may take its time to go after its close (one that waits on a
// worker first); one still up this long after its closes ignores them.
constexpr auto kCloseGrace = std::chrono::seconds(10);
// Modal dialogs ended by force at most, for one over another that also ignores.
constexpr int kMostForced = 5;

std::string ClassOf(const Window& w) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(w).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : typeid(w).name();
}

}  // namespace

void ModalSteps::CloseWhatIsOpen() {
    for (int forced = 0;; ++forced) {
        bool open = false;
        for (int i = 0; i < kCloses; ++i) {
            open = false;
            RunOnUiThreadAndWait([&] {
                if (Window* top = TopModal(host_)) {
                    open = true;
                    // The window's own close button where it has one, else Esc.
                    const bool own = closeId_ != IDCANCEL && top->GetDlgItem(int(closeId_));
                    top->SendMessage(WM_COMMAND, own ? closeId_ : unsigned(IDCANCEL), 0);
                }
            });
            if (!open) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A modeless window left open holds up nothing; a modal dialog whose
        // loop still runs holds up the plug-in's call, and with it the test,
        // to its time-out with nothing said: it fails the test here, by name,
        // and its loop is ended so that the test goes on.
        const auto end = std::chrono::steady_clock::now() + kCloseGrace;
        bool ended = false;
        while (!ended) {
            bool waiting = false;
            RunOnUiThreadAndWait([&] {
                auto* dialog = dynamic_cast<Dialog*>(TopModal(host_));
                if (!dialog || !dialog->IsModal()) return;
                waiting = true;
                if (std::chrono::steady_clock::now() < end) return;
                ADD_FAILURE() << "a modal window ignores its close: \""
                              << platform::GbkToUtf8(dialog->GetWindowText()).text << "\" ("
                              << ClassOf(*dialog) << ") is still open " << kCloseGrace.count() << " s after "
                              << kCloses << " closes; its loop is ended without them";
                dialog->EndDialog(IDCANCEL);
                ended = true;
            });
            if (!waiting) return;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (forced + 1 == kMostForced) return;
    }
}
