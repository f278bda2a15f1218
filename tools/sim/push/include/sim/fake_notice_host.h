#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/ui/types.h"

namespace sim {

// A window of the test process standing for the main program beside the
// notice program: starts it with the window's handle, records what it sends
// (300 with its window, 100 with the unread count, 200), and sends heartbeats,
// commands and the operator's copy-data. Lives on the UI thread.
class FakeNoticeHost {
public:
    using Hwnd = platform::ui::Hwnd;
    struct Received {
        std::uint32_t wParam = 0;
        std::int64_t lParam = 0;
        std::uint32_t senderPid = 0;
    };

    FakeNoticeHost();
    ~FakeNoticeHost();  // ends a program still running
    FakeNoticeHost(const FakeNoticeHost&) = delete;
    FakeNoticeHost& operator=(const FakeNoticeHost&) = delete;

    Hwnd hwnd() const;
    // Starts `program` hidden in its own folder with this window's handle (or
    // with `argument` instead when given).
    platform::ProcessError Start(const std::filesystem::path& program, const std::string* argument = nullptr);
    platform::Process& process() { return process_; }

    void Heartbeat() { Command(1000, 1000); }
    // WM_NOTIFIER posted to the program's window (from the 300).
    void Command(std::uint32_t wParam, std::int64_t lParam);
    // WM_COPYDATA with the text and its zero.
    void SendText(std::uintptr_t kind, const std::string& text);

    Hwnd companion() const;
    std::vector<Received> received() const;
    std::size_t Count(std::uint32_t wParam) const;
    // Pumps messages until `done` or the time passes.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Pumps until the program ended; false when it still runs after `limit`.
    bool WaitExit(std::chrono::milliseconds limit);

    struct Window;

private:
    void Record(const Received& r);
    std::unique_ptr<Window> window_;
    mutable std::mutex mutex_;
    std::vector<Received> received_;
    Hwnd companion_ = 0;
    platform::Process process_;
};

}  // namespace sim
